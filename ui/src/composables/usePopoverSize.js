// Keeps the popover window as tall as its content (up to 800 px) and as wide as the dice tray
// needs. Only the newest size request's answer counts.
import { ref, onMounted, onBeforeUnmount } from 'vue'
import { popoverWidths } from '../bridge/platform.js'
import { setPopoverSize } from '../bridge/commands.js'

export const heightLimit = 800

const animationFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))

// One ResizeObserver for all elements; reports ceil(measure()) whenever it differs from the last report.
export function observeHeight(elements, measure, onChange) {
  if (typeof ResizeObserver !== 'function') return () => {}
  let reported
  const observer = new ResizeObserver(() => {
    const value = Math.ceil(measure())
    if (value !== reported) {
      reported = value
      onChange(value)
    }
  })
  for (const element of elements) if (element) observer.observe(element)
  return () => observer.disconnect()
}

export function usePopoverSize(frame, panel, content, options = {}) {
  const {
    setSize = setPopoverSize,
    nextFrame = animationFrame,
    innerWidth = () => window.innerWidth,
    lifecycle = true,
  } = options

  let width = popoverWidths.compact
  let lastRequested = null
  let counter = 0
  let pendingChange = Promise.resolve()
  const cap = ref(null)

  function naturalHeight() {
    const f = frame.value
    const p = panel.value
    if (!f || !p) return 0
    return f.offsetHeight - p.clientHeight + p.scrollHeight
  }

  async function request(height) {
    const mine = ++counter
    lastRequested = height
    try {
      const answer = await setSize(width, height)
      if (mine === counter && answer && typeof answer.height === 'number') cap.value = answer.height
      return answer
    } catch {
      if (mine === counter) lastRequested = null
      return undefined
    }
  }

  function onHeight(height) {
    const target = Math.min(height, heightLimit)
    if (target !== lastRequested) request(target)
  }

  async function change(w, previous) {
    const height = lastRequested ?? Math.min(Math.ceil(naturalHeight()), heightLimit)
    if (!(height > 0)) return
    const answer = await request(height)
    if (!answer) {
      if (width === w) width = previous
      return
    }
    for (let i = 0; i < 3 && innerWidth() !== answer.width; i++) await nextFrame()
  }

  function setWidth(w) {
    if (w === width) return pendingChange
    const previous = width
    width = w
    pendingChange = change(w, previous)
    return pendingChange
  }

  let stop = () => {}
  function start() {
    stop = observeHeight([frame.value, content.value], naturalHeight, onHeight)
  }
  if (lifecycle) {
    onMounted(start)
    onBeforeUnmount(() => stop())
  }

  return { cap, setWidth, onHeight, naturalHeight, width: () => width, start, stop: () => stop() }
}
