// The 3D switch, the engine's availability, the current throw plan and tray state, and the
// reveal of a result held back while its dice roll.
import { defineStore } from 'pinia'
import { computed, ref, shallowRef } from 'vue'
import { saveThreeD } from '../bridge/commands.js'
import { nextHeldRoll } from '../dice/heldRoll.js'
import { trayTier } from '../dice/throwPlan.js'

// A held result shows at the latest this long after its roll, even when the dice never report rest.
export const revealDelayMs = 3000

export const useDiceStore = defineStore('dice', () => {
  const preference = ref(null)
  const reducedMotion = ref(false)
  const status = ref('idle')
  // A plan is replaced whole, never changed: no reactive copy of its pieces for each roll.
  const plan = shallowRef(null)
  const trayState = ref('empty')
  const saveFailed = ref(false)
  const heldRoll = ref(null)

  // Kept beside the state: when the current roll was held, and its pending reveal timer.
  let heldAt = 0
  let timer = null

  const wanted = computed(() => (preference.value !== null ? preference.value : !reducedMotion.value))
  const enabled = computed(() => wanted.value && status.value !== 'unavailable')
  const tier = computed(() => trayTier(plan.value ? plan.value.pieces.length : 0, enabled.value))
  const trayVisible = computed(() => enabled.value && !!plan.value && plan.value.pieces.length > 0)
  const more = computed(() => (plan.value ? plan.value.more : 0))
  const resultHidden = computed(() => heldRoll.value !== null)

  function reveal(event) {
    const next = nextHeldRoll(heldRoll.value, event)
    if (next !== heldRoll.value || event.type === 'rolled') {
      if (timer !== null) clearTimeout(timer)
      timer = null
      heldRoll.value = next
    }
  }

  function rolled(roll, hasDice, options = {}) {
    const { reducedMotion: motion = reducedMotion.value, diceInView = true } = options
    reveal({ type: 'rolled', roll, threeD: enabled.value, hasDice, diceInView, reducedMotion: motion })
    if (heldRoll.value === roll) {
      heldAt = Date.now()
      timer = setTimeout(() => {
        timer = null
        reveal({ type: 'timedOut', roll })
      }, revealDelayMs)
    }
  }

  // Timers of a hidden page may run late; showing the page catches up with an overdue reveal.
  function catchUp() {
    if (heldRoll.value !== null && Date.now() - heldAt >= revealDelayMs) {
      reveal({ type: 'timedOut', roll: heldRoll.value })
    }
  }

  function settled(roll) {
    reveal({ type: 'settled', roll })
  }

  function unwatched() {
    reveal({ type: 'unwatched' })
  }

  async function toggle() {
    if (status.value === 'unavailable') return
    const on = !wanted.value
    preference.value = on
    if (!on) reveal({ type: 'stopped' })
    try {
      await saveThreeD(on)
      saveFailed.value = false
    } catch {
      saveFailed.value = true
    }
  }

  // The engine's start: 'loading' until it is up, unless it has been found unavailable meanwhile.
  function engineStarting() {
    status.value = 'loading'
  }

  function engineStarted() {
    if (status.value === 'loading') status.value = 'ready'
  }

  function setPlan(next) {
    plan.value = next
  }

  // 'empty', 'rolling' (dice thrown) or 'settled' (the throw has ended and the dice lie there).
  function setTrayState(state) {
    trayState.value = state
  }

  function markUnavailable() {
    status.value = 'unavailable'
    reveal({ type: 'stopped' })
  }

  function hydrate(storedPreference, systemReducedMotion) {
    preference.value = typeof storedPreference === 'boolean' ? storedPreference : null
    reducedMotion.value = !!systemReducedMotion
  }

  return {
    preference, reducedMotion, status, plan, trayState, saveFailed, heldRoll,
    wanted, enabled, tier, trayVisible, more, resultHidden,
    hydrate, toggle, engineStarting, engineStarted, setPlan, setTrayState, markUnavailable, rolled, catchUp, settled,
    unwatched, reveal,
  }
})
