// Accelerator texts as the native shortcut parser reads them: held modifiers in the fixed order
// Control, Alt, Shift, Super, then one key named after the physical key that was pressed, so the
// same key gives the same shortcut whatever the keyboard layout prints on it.

export const modifierOrder = Object.freeze(['Control', 'Alt', 'Shift', 'Super'])

export const namedKeys = Object.freeze({
  Space: 'Space',
  Enter: 'Enter',
  Tab: 'Tab',
  Backspace: 'Backspace',
  Delete: 'Delete',
  Home: 'Home',
  End: 'End',
  PageUp: 'PageUp',
  PageDown: 'PageDown',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  Minus: '-',
  Equal: '=',
  Comma: ',',
  Period: '.',
  Slash: '/',
})

const LETTER = /^Key([A-Z])$/
const DIGIT = /^Digit([0-9])$/
const FUNCTION_KEY = /^F([1-9]|1[0-2])$/

export function keyFromCode(code) {
  if (typeof code !== 'string') return null
  const letter = LETTER.exec(code)
  if (letter) return letter[1]
  const digit = DIGIT.exec(code)
  if (digit) return digit[1]
  if (FUNCTION_KEY.test(code)) return code
  return Object.hasOwn(namedKeys, code) ? namedKeys[code] : null
}

// Shift alone never makes a shortcut: it would take over a typed capital letter everywhere.
export function acceleratorFromEvent(event) {
  if (!event || !(event.ctrlKey || event.altKey || event.metaKey)) return null
  const key = keyFromCode(event.code)
  if (!key) return null
  const parts = []
  if (event.ctrlKey) parts.push('Control')
  if (event.altKey) parts.push('Alt')
  if (event.shiftKey) parts.push('Shift')
  if (event.metaKey) parts.push('Super')
  parts.push(key)
  return parts.join('+')
}

export function displayAccelerator(accelerator) {
  return accelerator
}

const ariaNames = Object.freeze({ Super: 'Meta', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight' })

export function ariaKeyShortcuts(accelerator) {
  return String(accelerator)
    .split('+')
    .map((part) => (Object.hasOwn(ariaNames, part) ? ariaNames[part] : part))
    .join('+')
}

export const previousStillWorksText = ' Your previous shortcut still works.'

export function shortcutProblemMessage(status, previousStillWorks) {
  const suffix = previousStillWorks ? previousStillWorksText : ''
  switch (status && status.kind) {
    case 'registered':
      return ''
    case 'conflict':
      return `${displayAccelerator(status.accelerator)} is in use by another app.${suffix}`
    case 'reserved':
      return `That combination is used by the system. Choose another.${suffix}`
    default:
      return `That shortcut can't be used.${suffix}`
  }
}
