import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useDiceStore, revealDelayMs } from './dice.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

const plan = (count, more = 0) => ({
  pieces: Array.from({ length: count }, () => ({ faces: 6, value: 3, dimmed: false, part: null })),
  more,
  seed: 1,
})

let fake
beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
  fake.restore()
})

describe('dice store getters', () => {
  it.each([
    ['not chosen, motion allowed', null, false, true],
    ['not chosen, reduced motion', null, true, false],
    ['switched on despite reduced motion', true, true, true],
    ['switched off', false, false, false],
  ])('%s: wanted is %s', (_, preference, reduced, wanted) => {
    const dice = useDiceStore()
    dice.hydrate(preference, reduced)
    expect(dice.wanted).toBe(wanted)
    expect(dice.enabled).toBe(wanted)
  })

  it('treats an unreadable stored choice as not chosen', () => {
    const dice = useDiceStore()
    dice.hydrate('yes', false)
    expect(dice.preference).toBe(null)
  })

  it('sizes the tray from the plan only while 3D is enabled', () => {
    const dice = useDiceStore()
    expect([dice.tier, dice.trayVisible, dice.more]).toEqual(['compact', false, 0])
    dice.setPlan(plan(20, 5))
    expect([dice.tier, dice.trayVisible, dice.more]).toEqual(['large', true, 5])
    dice.setPlan(plan(0))
    expect([dice.tier, dice.trayVisible]).toEqual(['compact', false])
    dice.setPlan(plan(4))
    dice.markUnavailable()
    expect([dice.enabled, dice.tier, dice.trayVisible]).toEqual([false, 'compact', false])
  })
})

describe('the engine\'s start', () => {
  it.each([
    ['comes up', [], 'ready'],
    ['is found unavailable meanwhile', ['markUnavailable'], 'unavailable'],
  ])('is loading until it %s', (_, meanwhile, status) => {
    const dice = useDiceStore()
    dice.engineStarting()
    expect(dice.status).toBe('loading')
    for (const name of meanwhile) dice[name]()
    dice.engineStarted()
    expect(dice.status).toBe(status)
  })
})

describe('holding and revealing a result', () => {
  it('holds a roll with dice and reveals it when its dice settle', () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    expect(dice.heldRoll).toBe(1)
    expect(dice.resultHidden).toBe(true)
    dice.settled(1)
    expect(dice.heldRoll).toBe(null)
  })

  it.each([
    ['no dice', true, false, {}],
    ['reduced motion at the roll', true, true, { reducedMotion: true }],
    ['outside the dice views', true, true, { diceInView: false }],
    ['3D switched off', false, true, {}],
  ])('shows at once with %s', (_, on, hasDice, options) => {
    const dice = useDiceStore()
    dice.hydrate(on, false)
    dice.rolled(1, hasDice, options)
    expect(dice.heldRoll).toBe(null)
  })

  it('uses the stored reduced-motion preference when the roll does not say', () => {
    const dice = useDiceStore()
    dice.hydrate(true, true)
    dice.rolled(1, true)
    expect(dice.heldRoll).toBe(null)
  })

  it('reveals within the reveal delay even when the dice never rest', () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    vi.advanceTimersByTime(revealDelayMs - 1)
    expect(dice.heldRoll).toBe(1)
    vi.advanceTimersByTime(1)
    expect(dice.heldRoll).toBe(null)
  })

  it('keeps a newer roll hidden when an older one settles or times out', () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    vi.advanceTimersByTime(2000)
    dice.rolled(2, true)
    dice.settled(1)
    expect(dice.heldRoll).toBe(2)
    // The first roll's timer was cancelled; only the second roll's own delay reveals it.
    vi.advanceTimersByTime(1500)
    expect(dice.heldRoll).toBe(2)
    vi.advanceTimersByTime(1500)
    expect(dice.heldRoll).toBe(null)
  })

  it('reveals at once when the result leaves the view', () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    dice.unwatched()
    expect(dice.heldRoll).toBe(null)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('catches up with a reveal that a hidden page held back', () => {
    const dice = useDiceStore()
    vi.setSystemTime(new Date('2026-01-01T00:00:00Z'))
    dice.rolled(1, true)
    dice.catchUp()
    expect(dice.heldRoll).toBe(1)
    // The clock moves on while the timer did not run (a throttled, hidden page).
    vi.setSystemTime(new Date('2026-01-01T00:00:03Z'))
    dice.catchUp()
    expect(dice.heldRoll).toBe(null)
  })
})

describe('the 3D switch', () => {
  it('switches off, reveals a held result and saves the choice', async () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    await dice.toggle()
    expect(dice.preference).toBe(false)
    expect(dice.heldRoll).toBe(null)
    expect(fake.callsOf('save_three_d').map((c) => c.args)).toEqual([{ enabled: false }])
    await dice.toggle()
    expect(dice.preference).toBe(true)
    expect(fake.callsOf('save_three_d').map((c) => c.args)).toEqual([{ enabled: false }, { enabled: true }])
  })

  it('keeps the new value when the save fails and clears the failure on the next success', async () => {
    const dice = useDiceStore()
    fake.answer('save_three_d', rejects('disk full'))
    await dice.toggle()
    expect([dice.preference, dice.saveFailed]).toEqual([false, true])
    fake.answer('save_three_d', null)
    await dice.toggle()
    expect([dice.preference, dice.saveFailed]).toEqual([true, false])
  })

  it('does nothing once 3D is unavailable', async () => {
    const dice = useDiceStore()
    dice.rolled(1, true)
    dice.markUnavailable()
    expect(dice.heldRoll).toBe(null)
    await dice.toggle()
    expect(dice.preference).toBe(null)
    expect(fake.callsOf('save_three_d')).toEqual([])
  })
})
