// Rolls requested from outside the page (a favourite's global shortcut, a roll link): picked up
// with take_pending_roll once the stored state is in the stores, checked against the links
// switch and the request gate, and handed to the quick view through the roll requests store.
import { nextTick, onBeforeUnmount } from 'vue'
import { useBuilderStore } from '../stores/builder.js'
import { useShortcutRecorderStore } from '../stores/shortcutRecorder.js'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useSettingsStore } from '../stores/settings.js'
import { takePendingRoll } from '../bridge/commands.js'
import { readPendingRoll, passesLinkSwitch } from './pendingRoll.js'

export function usePendingRolls() {
  const builder = useBuilderStore()
  const recorder = useShortcutRecorderStore()
  const requests = useRollRequestsStore()
  const navigation = useNavigationStore()
  const favorites = useFavoritesStore()
  const settings = useSettingsStore()

  // Until the first load attempt is over a pending-roll event is ignored; the roll waits in the
  // native slot and the pick-up after loading takes it.
  let enabled = false
  let unmounted = false
  onBeforeUnmount(() => {
    unmounted = true
  })

  // Nothing is handed over while the shortcut recorder records or the favourite form is open.
  function requestGate() {
    if (recorder.recording || builder.favoriteFormOpen) return false
    if (navigation.view !== 'quick') navigation.home()
    return true
  }

  async function pickUp() {
    let answer
    try {
      answer = await takePendingRoll()
    } catch {
      return
    }
    if (unmounted) return
    const request = readPendingRoll(answer)
    if (!request || !passesLinkSwitch(request, settings.allowLinks)) return

    // A request is set for one render tick: the quick view rolls from it during that tick.
    if (request.kind === 'favorite') {
      if (!favorites.items.some((f) => f && f.id === request.id)) return
      if (!requestGate()) return
      const set = requests.requestFavoriteRoll(request.id)
      await nextTick()
      requests.clearFavoriteRequest(set)
    } else if (request.kind === 'roll') {
      if (!requestGate()) return
      const set = requests.requestRoll(request.expression)
      await nextTick()
      requests.clearRollRequest(set)
    } else {
      // Emptied first, so a second unusable link is shown and announced again.
      requests.clearLinkNotUnderstood()
      await nextTick()
      requests.reportLinkNotUnderstood()
    }
  }

  function enable() {
    enabled = true
  }

  function onPendingRollEvent() {
    if (enabled && !unmounted) pickUp()
  }

  return { enable, pickUp, onPendingRollEvent }
}
