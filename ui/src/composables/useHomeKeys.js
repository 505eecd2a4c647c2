// The quick view's keys: which presses it acts on, and what each key does there.
import { onBeforeUnmount, onMounted } from 'vue'
import { useNavigationStore } from '../stores/navigation.js'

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

// pager: useFavoritePager's answer; rollRow(index) rolls the row at index on the page shown;
// followUp, copyShown and reroll act on the last roll.
export function useHomeKeys({ pager, rollRow, followUp, copyShown, reroll }) {
  const navigation = useNavigationStore()

  function onKey(event) {
    if (navigation.view !== 'quick' || !passesKeyGate(event) || isTextEntry(event.target)) return
    const step = pageStepOf(event)
    if (step !== 0) {
      if (!pager.canStep(step)) return
      event.preventDefault()
      pager.changePage(step)
      return
    }
    if (/^[1-5]$/.test(event.key)) {
      rollRow(Number(event.key) - 1)
      return
    }
    const letter = typeof event.key === 'string' ? event.key.toLowerCase() : ''
    if (letter === 'd') followUp()
    else if (letter === 'c') copyShown()
    else if (letter === 'r') reroll()
  }

  onMounted(() => document.addEventListener('keydown', onKey))
  onBeforeUnmount(() => document.removeEventListener('keydown', onKey))
}
