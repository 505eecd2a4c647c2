// Which key presses the home view acts on, and what its page keys mean.

// Shift may be down (Shift+D acts as D); Control, Alt and Meta leave the key to others.
export function passesKeyGate(event) {
  return !event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey
}

export function isTextEntry(target) {
  if (!target || typeof target.closest !== 'function') return false
  const tag = target.tagName
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return true
  return target.closest('[contenteditable]:not([contenteditable="false"])') !== null
}

// -1 for the previous page, +1 for the next, 0 for any other key. The physical bracket keys count
// too, so layouts that put the brackets elsewhere still page with the keys beside P.
export function pageStepOf(event) {
  if (event.key === '[' || event.key === 'PageUp' || event.code === 'BracketLeft') return -1
  if (event.key === ']' || event.key === 'PageDown' || event.code === 'BracketRight') return 1
  return 0
}
