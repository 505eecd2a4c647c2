// The page's start: load the stored state into the stores, let pending rolls through, then either
// run the performance report or start the services that wait for nothing and fetch the other
// views at idle.
import { onBeforeUnmount, onMounted, ref } from 'vue'
import { useFavoritesStore } from '../stores/favorites.js'
import { useQuickViewStore } from '../stores/quickView.js'
import { useSettingsStore } from '../stores/settings.js'
import { useBuilderStore } from '../stores/builder.js'
import { useDiceStore } from '../stores/dice.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { useShareStore } from '../stores/share.js'
import { useUpdatesStore } from '../stores/updates.js'
import { useSoundsStore } from '../stores/sounds.js'
import { isPerfMode, sendPerfReport } from '../bridge/commands.js'
import { takeStartLoads } from './startLoads.js'
import { performRoll } from '../roll/performRoll.js'
import { systemReducedMotion } from './reducedMotion.js'
import { favoriteTipWanted } from '../favorites/favoriteTip.js'
import { prefetchViews } from './prefetchViews.js'

// pending: usePendingRolls' answer; cues: the roll sound cues, muted for good in performance mode.
export function useStartSequence({ pending, cues }) {
  const favorites = useFavoritesStore()
  const quickView = useQuickViewStore()
  const settings = useSettingsStore()
  const builder = useBuilderStore()
  const dice = useDiceStore()
  const appearance = useAppearanceStore()
  const share = useShareStore()
  const updates = useUpdatesStore()
  const sounds = useSoundsStore()

  const loadFailed = ref(false)
  const recovered = ref(false)
  let unmounted = false

  // The stores in this order; a failed load leaves them at their defaults.
  function hydrateStores(stored, shortcut) {
    favorites.hydrate(stored.favorites, stored.unavailableShortcuts ?? [])
    quickView.hydrateFavoriteHint(favoriteTipWanted(stored.favorites))
    settings.hydrate(stored.shortcut, shortcut)
    settings.hydrateLinks(stored.allowLinks)
    builder.hydrateLastCustom(stored.lastCustom)
    recovered.value = Array.isArray(stored.recovered) && stored.recovered.length > 0
    dice.hydrate(stored.threeD, systemReducedMotion())
    appearance.hydrate(stored.appearance)
    sounds.hydrate(stored.sounds)
  }

  // Each is started without waiting for the one before.
  function startServices() {
    share.load()
    updates.launch()
    appearance.loadTrayImage()
    prefetchViews()
  }

  async function runPerfMode() {
    cues.mute()
    dice.markUnavailable()
    try {
      // The report's script is fetched only in performance mode.
      const { runPerfReport } = await import('../perf/perfRun.js')
      await runPerfReport({ performRoll, sendPerfReport })
      return true
    } catch (error) {
      // A failed run leaves the page in its normal start.
      console.error(error)
      return false
    }
  }

  async function startPage() {
    const [state, shortcut] = await takeStartLoads()
    if (unmounted) return
    const stored = state.status === 'fulfilled' && state.value && typeof state.value === 'object' ? state.value : null
    if (stored) {
      hydrateStores(stored, shortcut.status === 'fulfilled' ? shortcut.value : null)
    } else {
      loadFailed.value = true
      dice.hydrate(null, systemReducedMotion())
    }

    pending.enable()
    // A marker for the end-to-end checks of the real program: the first load attempt is over.
    document.body.dataset.ready = 'true'
    pending.pickUp()

    let perf
    try {
      perf = (await isPerfMode()) === true
    } catch {
      perf = false
    }
    if (unmounted) return
    if (perf && (await runPerfMode())) return
    startServices()
  }

  onMounted(() => {
    startPage().catch((error) => {
      console.error(error)
      if (!unmounted) startServices()
    })
  })
  onBeforeUnmount(() => {
    unmounted = true
  })

  return { loadFailed, recovered }
}
