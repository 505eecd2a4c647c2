// The native half's four events, subscribed in a fixed order once App is mounted and ended when
// it is torn down; a subscription that stands only after that is ended at once.
import { onBeforeUnmount, onMounted } from 'vue'
import { useShortcutRecorderStore } from '../stores/shortcutRecorder.js'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useNavigationStore, viewNames } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useDiceStore } from '../stores/dice.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { useShareStore } from '../stores/share.js'
import { useSoundsStore } from '../stores/sounds.js'
import { onPopoverVisibility, onPendingRoll, onFavoriteShortcutsUnavailable, onNavigate } from '../bridge/events.js'
import { closePicker } from '../picker/guard.js'

const quietly = (unlisten) =>
  Promise.resolve()
    .then(unlisten)
    .catch(() => {})

// pending: usePendingRolls' answer; throwController: the 3D scene's; cues: the roll sound cues.
export function useNativeEvents({ pending, throwController, cues }) {
  const recorder = useShortcutRecorderStore()
  const requests = useRollRequestsStore()
  const navigation = useNavigationStore()
  const favorites = useFavoritesStore()
  const dice = useDiceStore()
  const appearance = useAppearanceStore()
  const share = useShareStore()
  const sounds = useSoundsStore()

  let unmounted = false
  const unlisteners = []

  function onVisibility(visible) {
    if (typeof visible !== 'boolean') return
    cues.setVisible(visible)
    if (!visible) {
      // Each opening starts the tab order afresh: the first Tab reaches the first control.
      if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur?.()
      closePicker()
      appearance.clearPreviews()
      requests.clearLinkNotUnderstood()
      // Ends a shortcut recording, as leaving its view does: a recorder left waiting would drop
      // the rolls that favourites' shortcuts bring while the popover is hidden.
      recorder.stopRecording()
      share.clearNotice()
      share.saveNameDraft()
    }
    if (visible) dice.catchUp()
    else dice.unwatched()
    throwController.setVisible(visible)
    // The 3D engine starts when the popover is first shown with 3D on (or at the first throw),
    // never at login: until then the program costs what a bare web view costs.
    if (visible) throwController.warm()
    // The clips are loaded the first time the popover shows with dice sounds on.
    if (visible) sounds.preload()
  }

  function onNavigateTo(view) {
    if (!viewNames.includes(view)) return
    navigation.home()
    if (view !== 'quick') navigation.go(view)
  }

  // Resolves with whether the subscription stands; a failed one is simply absent.
  function subscribe(wrapper, handler) {
    return wrapper(handler).then(
      (unlisten) => {
        if (unmounted) {
          quietly(unlisten)
          return false
        }
        unlisteners.push(unlisten)
        return true
      },
      () => false,
    )
  }

  onMounted(() => {
    subscribe(onPopoverVisibility, onVisibility)
    subscribe(onPendingRoll, pending.onPendingRollEvent).then(() => {
      if (!unmounted) subscribe(onFavoriteShortcutsUnavailable, favorites.replaceUnavailable)
    })
    subscribe(onNavigate, onNavigateTo)
  })
  onBeforeUnmount(() => {
    unmounted = true
    for (const unlisten of unlisteners.splice(0)) quietly(unlisten)
  })
}
