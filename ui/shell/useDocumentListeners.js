// App's document listeners: Escape hides the popover unless a component used the key, and a
// page shown again lets the dice catch up with a reveal its hidden timers ran late for.
import { onBeforeUnmount, onMounted } from 'vue'
import { useDiceStore } from '../stores/dice.js'
import { hidePopover } from '../bridge/commands.js'

export function useDocumentListeners() {
  const dice = useDiceStore()

  function onEscape(event) {
    if (event.key !== 'Escape' || event.defaultPrevented) return
    hidePopover().catch(() => {})
  }

  function onDocumentVisibility() {
    if (document.visibilityState === 'visible') dice.catchUp()
  }

  onMounted(() => {
    document.addEventListener('keydown', onEscape)
    document.addEventListener('visibilitychange', onDocumentVisibility)
  })
  onBeforeUnmount(() => {
    document.removeEventListener('keydown', onEscape)
    document.removeEventListener('visibilitychange', onDocumentVisibility)
  })
}
