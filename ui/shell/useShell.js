// Everything App does besides drawing: the start sequence, the native events, rolls handed over
// from outside the page, the live region, the status line, Escape, audio unlock and the 3D scene.
import { ref, computed, watch, nextTick, onMounted, onBeforeUnmount, provide, markRaw } from 'vue'
import { useSessionStore, viewNames } from '../stores/session.js'
import { spokenResult } from '../roll/resultTexts.js'
import { loadState, shortcutStatus, takePendingRoll, perfMode, perfReport, hidePopover } from '../bridge/commands.js'
import { performRoll } from '../roll/performRoll.js'
import { onPopoverVisibility, onPendingRoll, onFavoriteShortcutsUnavailable, onNavigate } from '../bridge/events.js'
import { usePopoverSize, heightLimit } from '../composables/usePopoverSize.js'
import { statusText } from './statusLine.js'
import { readPendingRoll, passesLinkSwitch } from './pendingRoll.js'
import { dieColorKey, sceneHostKey, sceneParkingKey, throwControllerKey } from './keys.js'

export const viewTitles = Object.freeze({
  quick: 'Dicewick',
  builder: 'Custom roll',
  favorites: 'Favorites',
  settings: 'Settings',
  licenses: 'Third-party licenses',
  diagnostics: 'Diagnostics',
})

export const defaultDiceHex = '#d67a3e'

function systemReducedMotion() {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches
  } catch {
    return false
  }
}

const twoFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())))

// Calls fn and lets neither a thrown error nor a rejected promise escape.
function attempt(fn, ...args) {
  if (typeof fn !== 'function') return undefined
  try {
    const out = fn(...args)
    if (out && typeof out.then === 'function') {
      return out.then(undefined, (error) => console.error(error))
    }
    return out
  } catch (error) {
    console.error(error)
    return undefined
  }
}

// Calls obj[name](...args) when it is a function, the same way as attempt.
function call(obj, name, ...args) {
  if (!obj || typeof obj[name] !== 'function') return undefined
  return attempt((...a) => obj[name](...a), ...args)
}

function quietly(fn) {
  if (typeof fn !== 'function') return
  Promise.resolve()
    .then(fn)
    .catch(() => {})
}


export function useShell({ services, frame, panel, content, parkingSlot }) {
  const session = useSessionStore()
  const store = (id) => (services.stores && typeof services.stores[id] === 'function' ? services.stores[id]() : null)
  const favorites = store('favorites')
  const settings = store('settings')
  const builder = store('builder')
  const dice = store('dice')
  const appearance = store('appearance')
  const share = store('share')
  const updates = store('updates')
  const sounds = store('sounds')

  const loadFailed = ref(false)
  const recovered = ref(false)
  const liveText = ref('')
  let pendingEnabled = false
  let unmounted = false
  let linksFallback = true // allowLinks of the stored state when no settings store exists
  const unlisteners = []

  // The 3D scene: an element with a unique id inside a parking place, moved into the tray when shown.
  const sceneElement = document.createElement('div')
  sceneElement.className = 'dice-scene'
  sceneElement.id = `dice-scene-${crypto.randomUUID()}`
  const parkingPlace = document.createElement('div')
  parkingPlace.className = 'scene-parking-place'
  parkingPlace.appendChild(sceneElement)

  const size = usePopoverSize(frame, panel, content)

  const player = services.soundPlayer || null
  const cues =
    typeof services.createRollSounds === 'function' && player
      ? call(services, 'createRollSounds', player, () => (sounds ? sounds.switches : null))
      : null

  let renderer = null
  if (typeof services.createDiceRenderer === 'function' && typeof services.createDiceBox === 'function') {
    renderer = call(services, 'createDiceRenderer', services.createDiceBox) || null
  }
  let throwController = null
  if (renderer && typeof services.createThrowController === 'function') {
    throwController = call(services, 'createThrowController', {
      renderer,
      host: sceneElement,
      parking: parkingPlace,
      setWidth: size.setWidth,
      nextFrame: twoFrames,
      onThrown: (roll, count) => cues && call(cues, 'thrown', roll, count),
      onRest: (roll, count) => cues && call(cues, 'landed', roll, count),
    }) || null
  }

  const diceHex = computed(() => (appearance && appearance.diceHex) || defaultDiceHex)
  provide(dieColorKey, diceHex)
  provide(sceneHostKey, sceneElement)
  provide(sceneParkingKey, parkingPlace)
  provide(throwControllerKey, throwController ? markRaw(throwController) : null)

  if (renderer) watch(diceHex, (hex) => call(renderer, 'setDiceColor', hex), { immediate: true })

  if (appearance) {
    // The store writes the tray image address as a CSS url value, checked to be a JPEG data address.
    watch(
      () => appearance.trayImageCss,
      (css) => {
        const root = document.documentElement
        if (css) root.style.setProperty('--tray-image', css)
        else root.style.removeProperty('--tray-image')
      },
      { immediate: true },
    )
  }

  // Header and status line
  const title = computed(() => {
    if (session.view === 'builder' && builder && builder.adding) return 'New favorite'
    return viewTitles[session.view] || 'Dicewick'
  })
  const status = computed(() =>
    statusText({
      saveFailed: [favorites, settings, dice, appearance, sounds].some((s) => s && s.saveFailed),
      loadFailed: loadFailed.value,
      recovered: recovered.value,
      linkNotUnderstood: session.linkNotUnderstood,
      notice: share && share.notice ? share.notice : '',
    }),
  )
  const maxHeight = computed(() => `${size.cap.value ?? heightLimit}px`)

  // Rolls: tell the dice, the sounds and sharing, synchronously, before anything renders.
  watch(
    () => session.rollCount,
    (count) => {
      session.linkNotUnderstood = false
      const last = session.last
      const diceCount = last ? last.dice.length : 0
      if (dice) {
        call(dice, 'rolled', count, diceCount > 0, {
          reducedMotion: systemReducedMotion(),
          diceInView: session.view === 'quick' || session.view === 'builder',
        })
      }
      if (cues) {
        call(cues, 'rolled', count, {
          held: dice ? dice.heldRoll === count : false,
          natural: last && typeof services.naturalKind === 'function' ? services.naturalKind(last) ?? null : null,
          dice: diceCount,
        })
      }
      if (share) call(share, 'rolled', count, last)
    },
    { flush: 'sync' },
  )

  watch(
    () => session.view,
    (view) => {
      if (view !== 'quick' && dice) call(dice, 'unwatched')
    },
  )

  // Reveal: announce the result once it is no longer held back by the 3D throw.
  watch(
    () => [session.rollCount, dice ? dice.resultHidden : false],
    ([count, hidden]) => {
      liveText.value = ''
      if (hidden || count === 0) return
      if (cues) call(cues, 'revealed', count)
      if (share) call(share, 'revealed', count)
      nextTick(() => {
        const stillHidden = dice ? dice.resultHidden : false
        if (session.rollCount === count && !stillHidden) liveText.value = session.last ? spokenResult(session.last) : ''
      })
    },
  )

  watch(
    () => session.spoken,
    (spoken) => {
      liveText.value = ''
      nextTick(() => {
        if (session.spoken === spoken) liveText.value = spoken.text
      })
    },
  )

  // Requests from outside the page
  function requestGate() {
    if (session.recordingShortcut || session.favoriteFormOpen) return false
    if (session.view !== 'quick') session.home()
    return true
  }

  async function pickUpPendingRoll() {
    let answer
    try {
      answer = await takePendingRoll()
    } catch {
      return
    }
    if (unmounted) return
    const request = readPendingRoll(answer)
    if (!request) return
    const allowLinks = settings ? settings.allowLinks : linksFallback
    if (!passesLinkSwitch(request, allowLinks)) return

    if (request.kind === 'favorite') {
      const items = favorites && Array.isArray(favorites.items) ? favorites.items : []
      if (!items.some((f) => f && f.id === request.id)) return
      if (!requestGate()) return
      const set = session.requestFavoriteRoll(request.id)
      await nextTick()
      if (session.favoriteRequest === set) session.favoriteRequest = null
    } else if (request.kind === 'roll') {
      if (!requestGate()) return
      const set = session.requestRoll(request.expression)
      await nextTick()
      if (session.rollRequest === set) session.rollRequest = null
    } else {
      session.linkNotUnderstood = false
      await nextTick()
      session.linkNotUnderstood = true
    }
  }

  // Native events
  function onVisibility(visible) {
    if (typeof visible !== 'boolean') return
    if (cues) call(cues, 'setVisible', visible)
    if (!visible) {
      call(services, 'closePicker')
      if (appearance) call(appearance, 'clearPreviews')
      session.linkNotUnderstood = false
      if (share) {
        call(share, 'clearNotice')
        call(share, 'saveNameDraft')
      }
    }
    if (dice) call(dice, visible ? 'catchUp' : 'unwatched')
    if (throwController) call(throwController, 'setVisible', visible)
    if (visible && sounds) call(sounds, 'preload')
  }

  function onUnavailable(list) {
    if (!Array.isArray(list) || !list.every((id) => typeof id === 'string')) return
    if (favorites) favorites.unavailable = [...list]
  }

  function onNavigateTo(view) {
    if (!viewNames.includes(view)) return
    session.home()
    if (view !== 'quick') session.go(view)
  }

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

  // The start sequence
  function hydrate(target, method, ...args) {
    call(target, method, ...args)
  }

  async function startPage() {
    const [state, shortcut] = await Promise.allSettled([loadState(), shortcutStatus()])
    if (unmounted) return
    const stored = state.status === 'fulfilled' && state.value && typeof state.value === 'object' ? state.value : null
    if (!stored) {
      loadFailed.value = true
      hydrate(dice, 'hydrate', null, systemReducedMotion())
    } else {
      hydrate(favorites, 'hydrate', stored.favorites, stored.unavailableShortcuts ?? [])
      hydrate(settings, 'hydrate', stored.shortcut, shortcut.status === 'fulfilled' ? shortcut.value : null)
      hydrate(settings, 'hydrateLinks', stored.allowLinks)
      if (typeof stored.allowLinks === 'boolean') linksFallback = stored.allowLinks
      hydrate(builder, 'hydrateLastCustom', stored.lastCustom)
      recovered.value = Array.isArray(stored.recovered) && stored.recovered.length > 0
      hydrate(dice, 'hydrate', stored.threeD, systemReducedMotion())
      hydrate(appearance, 'hydrate', stored.appearance)
      hydrate(sounds, 'hydrate', stored.sounds)
    }

    pendingEnabled = true
    // A marker for the end-to-end checks of the real program: the first load attempt is over.
    document.body.dataset.ready = 'true'
    pickUpPendingRoll()

    let perf = false
    try {
      perf = (await perfMode()) === true
    } catch {
      perf = false
    }
    if (unmounted) return
    if (perf) {
      if (cues) call(cues, 'mute')
      if (dice) call(dice, 'markUnavailable')
      if (typeof services.runPerfReport === 'function') {
        try {
          await services.runPerfReport({ performRoll, sendPerfReport: perfReport })
          return
        } catch (error) {
          // A failed run leaves the page in its normal start.
          console.error(error)
        }
      }
    }
    startServices()
  }

  function startServices() {
    if (share) call(share, 'load')
    if (updates) call(updates, 'launch')
    if (throwController) call(throwController, 'warm')
    if (appearance) call(appearance, 'loadTrayImage')
  }

  // Document listeners
  function onEscape(event) {
    if (event.key !== 'Escape' || event.defaultPrevented) return
    hidePopover().catch(() => {})
  }
  function onDocumentVisibility() {
    if (document.visibilityState === 'visible' && dice) call(dice, 'catchUp')
  }
  function onGesture() {
    if (sounds && sounds.switches && sounds.switches.dice && player) call(player, 'unlock')
  }
  const captureOptions = { capture: true, passive: true }

  onMounted(() => {
    if (parkingSlot.value) parkingSlot.value.appendChild(parkingPlace)
    document.addEventListener('keydown', onEscape)
    document.addEventListener('visibilitychange', onDocumentVisibility)
    document.addEventListener('pointerdown', onGesture, captureOptions)
    document.addEventListener('keydown', onGesture, captureOptions)

    startPage().catch((error) => {
      console.error(error)
      if (!unmounted) startServices()
    })

    subscribe(onPopoverVisibility, onVisibility)
    subscribe(onPendingRoll, () => {
      if (pendingEnabled && !unmounted) pickUpPendingRoll()
    }).then(() => {
      if (!unmounted) subscribe(onFavoriteShortcutsUnavailable, onUnavailable)
    })
    subscribe(onNavigate, onNavigateTo)
  })

  onBeforeUnmount(() => {
    unmounted = true
    document.removeEventListener('keydown', onEscape)
    document.removeEventListener('visibilitychange', onDocumentVisibility)
    document.removeEventListener('pointerdown', onGesture, captureOptions)
    document.removeEventListener('keydown', onGesture, captureOptions)
    if (player) call(player, 'close')
    for (const unlisten of unlisteners.splice(0)) quietly(unlisten)
    if (throwController) call(throwController, 'dispose')
  })

  return {
    session,
    title,
    status,
    liveText,
    maxHeight,
    canGoBack: computed(() => session.view !== 'quick'),
    showSettings: computed(() => session.view !== 'settings'),
    back: () => session.back(),
    openSettings: () => session.go('settings'),
    close: () => hidePopover().catch(() => {}),
  }
}
