// App's document listeners: Escape hides the popover unless a component used the key, a page shown
// again lets the dice catch up with a reveal its hidden timers ran late for, and any pointer or key
// press lets the audio start (the web view may hold a context back until a user gesture).
import { onBeforeUnmount, onMounted } from 'vue'
import { useDiceStore } from '../stores/dice.js'
import { useSoundsStore } from '../stores/sounds.js'
import { hidePopover } from '../bridge/commands.js'
import { soundPlayer } from '../sounds/index.js'

export function useDocumentListeners() {
  const dice = useDiceStore()
  const sounds = useSoundsStore()

  function onEscape(event) {
    if (event.key !== 'Escape' || event.defaultPrevented) return
    // Used: WebKitGTK hands a key the page leaves unused back to GTK, which drops it once the
    // window is hidden, and the web view then gives GTK the next key press instead of the page
    // (the first Tab of the next opening would be lost).
    event.preventDefault()
    hidePopover().catch(() => {})
  }

  function onDocumentVisibility() {
    if (document.visibilityState === 'visible') dice.catchUp()
  }

  function onGesture() {
    if (sounds.switches.dice) soundPlayer.unlock()
  }
  const gesture = { capture: true, passive: true }

  onMounted(() => {
    document.addEventListener('keydown', onEscape)
    document.addEventListener('visibilitychange', onDocumentVisibility)
    document.addEventListener('pointerdown', onGesture, gesture)
    document.addEventListener('keydown', onGesture, gesture)
  })
  onBeforeUnmount(() => {
    document.removeEventListener('keydown', onEscape)
    document.removeEventListener('visibilitychange', onDocumentVisibility)
    document.removeEventListener('pointerdown', onGesture, gesture)
    document.removeEventListener('keydown', onGesture, gesture)
    soundPlayer.close()
  })
}
