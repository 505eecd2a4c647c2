import { describe, it, expect, vi } from 'vitest'
import { prefetchViews, prefetchTimes } from './prefetchViews.js'

// A page with or without idle callbacks; what it was asked to schedule, run by hand.
function fakeGlobal(withIdle) {
  const scheduled = []
  const global = { setTimeout: (run, ms) => scheduled.push({ kind: 'timer', run, ms }) }
  if (withIdle) global.requestIdleCallback = (run, options) => scheduled.push({ kind: 'idle', run, ms: options.timeout })
  return { global, scheduled }
}

describe('fetching the other views at idle', () => {
  it.each([
    ['with idle callbacks, one idle callback that may wait', true, 'idle', prefetchTimes.idleTimeoutMs],
    ['without them, one one-off timer', false, 'timer', prefetchTimes.fallbackDelayMs],
  ])('%s; nothing is fetched before it runs', (_, withIdle, kind, ms) => {
    const { global, scheduled } = fakeGlobal(withIdle)
    const load = vi.fn(async () => {})
    prefetchViews({ load, global })
    expect(scheduled.map((s) => [s.kind, s.ms])).toEqual([[kind, ms]])
    expect(load).not.toHaveBeenCalled()
    scheduled[0].run()
    expect(load).toHaveBeenCalledTimes(1)
    expect(scheduled).toHaveLength(1)
  })

  // An unhandled rejection fails the run.
  it('a failed fetch is dropped quietly, left to the view when it is first shown', async () => {
    const { global, scheduled } = fakeGlobal(true)
    prefetchViews({ load: async () => Promise.reject(new Error('gone')), global })
    scheduled[0].run()
    await new Promise((resolve) => setTimeout(resolve, 0))
  })
})
