// While a native file or colour picker is open the popover loses the focus; the native half is
// told so it does not hide the popover under the picker. One guard is open at a time.
import { setPickerOpen as reportPickerOpen } from '../bridge/index.js'

// A file picker reports no cancel in some web views; the focus coming back without a choice
// soon after is taken as one.
const dismissAfterFocusMs = 500

let openGuard = null

export function setPickerOpen(open, kind) {
  try {
    return Promise.resolve(open ? reportPickerOpen(true, kind) : reportPickerOpen(false)).then(
      () => {},
      () => {},
    )
  } catch {
    return Promise.resolve()
  }
}

export function guardPicker(input, open, { kind = 'file', onDismiss } = {}) {
  closePicker()

  const view = input.ownerDocument?.defaultView ?? globalThis
  let finished = false
  let timer = null
  const guard = {}

  const onChange = () => finish(true)
  const onCancel = () => finish(false)
  const onFocusBack = () => {
    if (timer === null) timer = setTimeout(() => finish(false), dismissAfterFocusMs)
  }

  function finish(chosen) {
    if (finished) return
    finished = true
    if (openGuard === guard) openGuard = null
    if (timer !== null) clearTimeout(timer)
    input.removeEventListener('change', onChange)
    input.removeEventListener('cancel', onCancel)
    view.removeEventListener('focus', onFocusBack)
    setPickerOpen(false)
    if (!chosen && onDismiss) {
      try {
        onDismiss()
      } catch (error) {
        console.error(error)
      }
    }
  }
  guard.finish = finish

  input.addEventListener('change', onChange)
  input.addEventListener('cancel', onCancel)
  if (kind === 'file') view.addEventListener('focus', onFocusBack)
  openGuard = guard
  setPickerOpen(true, kind)

  try {
    open()
  } catch {
    finish(false)
  }
}

export function closePicker() {
  openGuard?.finish(false)
}
