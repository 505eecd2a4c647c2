// Reacts to each new roll and to the 3D switch: builds the plan, sizes the popover for its tier,
// starts the engine on first need and throws, deferring while the dice cannot be seen.
// Every asynchronous step re-checks its throw id, so a newer roll silently wins.
import { effectScope, watch } from 'vue'
import { popoverWidths } from '../bridge/platform.js'
import { buildThrowPlan, pieceLimit } from './throwPlan.js'
import { useDiceStore } from '../stores/dice.js'
import { useRollsStore } from '../stores/rolls.js'

const twoFrames = () =>
  new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())))

export function createThrowController(options) {
  const {
    renderer,
    host,
    parking,
    setWidth = () => undefined,
    nextFrame = twoFrames,
    onThrown = () => {},
    onRest = () => {},
  } = options
  const dice = options.dice ?? useDiceStore()
  const rolls = options.rolls ?? useRollsStore()

  let latestId = 0
  let deferred = null
  let current = null
  let starting = null
  let visible = true
  let disposed = false

  const inTray = () => host.isConnected && !(parking && parking.contains(host))

  function startEngine() {
    if (dice.status === 'ready') return Promise.resolve(true)
    if (dice.status === 'unavailable') return Promise.resolve(false)
    if (starting) return starting
    dice.engineStarting()
    const attempt = Promise.resolve()
      .then(() => renderer.init(host))
      .then(
        () => {
          dice.engineStarted()
          return dice.status === 'ready'
        },
        () => {
          host.replaceChildren()
          dice.markUnavailable()
          return false
        },
      )
      .finally(() => {
        if (starting === attempt) starting = null
      })
    starting = attempt
    return attempt
  }

  async function perform(job) {
    const { id, plan, roll } = job
    try {
      await setWidth(popoverWidths[dice.tier])
    } catch {
      // A width the window did not take leaves the tray narrower; the throw still goes on.
    }
    if (id !== latestId) return
    if (!dice.trayVisible) {
      renderer.stop()
      dice.setTrayState('empty')
      return
    }
    if (!visible) {
      deferred = job
      return
    }
    if (!(await startEngine()) || id !== latestId) return
    await nextFrame()
    if (id !== latestId) return
    if (!visible || !inTray() || host.clientWidth === 0) {
      deferred = job
      return
    }
    const count = plan.pieces.length
    dice.setTrayState('rolling')
    current = { id, plan, roll, rested: false }
    onThrown(roll, count)
    const whenComplete = () => {
      if (id !== latestId) return
      current = null
      dice.setTrayState('settled')
    }
    const whenRested = () => {
      if (id !== latestId) return
      if (current && current.id === id) current.rested = true
      onRest(roll, count)
      dice.settled(roll)
    }
    try {
      renderer.throw(plan, { width: host.clientWidth, height: host.clientHeight }, whenComplete, whenRested)
    } catch {
      current = null
      renderer.stop()
      dice.setTrayState('empty')
      dice.markUnavailable()
    }
  }

  function newRoll() {
    if (disposed) return
    latestId += 1
    deferred = null
    const last = rolls.last
    if (!last) {
      dice.setPlan(null)
      if (dice.enabled) startEngine()
      return
    }
    const plan = buildThrowPlan(last, pieceLimit, rolls.rollCount)
    dice.setPlan(plan)
    perform({ id: latestId, plan, roll: rolls.rollCount })
  }

  // A tray took the scene in, or the popover was shown again: throw what waited, or show the
  // resting dice again.
  function attached() {
    if (!visible || !inTray()) return
    if (!deferred || deferred.id !== latestId) {
      if (dice.trayState === 'settled') renderer.redraw()
      return
    }
    const job = deferred
    deferred = null
    latestId += 1
    perform({ ...job, id: latestId })
  }

  function setVisible(shown) {
    visible = shown
    if (shown) {
      attached()
      return
    }
    renderer.stop()
    if (dice.trayState === 'rolling') {
      if (current && current.rested) {
        current = null
        dice.setTrayState('settled')
        renderer.fadeUncounted()
      } else {
        dice.setTrayState('empty')
        if (current && current.id === latestId) {
          latestId += 1
          deferred = { id: latestId, plan: current.plan, roll: current.roll }
        }
      }
    }
    current = null
  }

  function warm() {
    if (dice.enabled && dice.status === 'idle') startEngine().catch(() => {})
  }

  const scope = effectScope(true)
  scope.run(() => {
    watch([() => rolls.rollCount, () => dice.enabled], newRoll, { flush: 'post' })
  })

  // A lost WebGL context ends 3D for this run; the watcher then empties the tray.
  const stopListening = renderer.onContextLost?.(() => {
    if (disposed) return
    current = null
    dice.markUnavailable()
  })

  function dispose() {
    if (disposed) return
    disposed = true
    scope.stop()
    stopListening?.()
    latestId += 1
    deferred = null
    current = null
    const pending = starting ?? Promise.resolve()
    return pending
      .catch(() => {})
      .then(() => {
        try {
          renderer.dispose()
        } catch {
          // Release at the end of the page's life has nobody left to tell.
        }
      })
  }

  return { attached, setVisible, warm, dispose }
}
