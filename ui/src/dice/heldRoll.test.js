import { describe, it, expect } from 'vitest'
import { nextHeldRoll } from './heldRoll.js'

const rolled = (roll, overrides = {}) => ({
  type: 'rolled', roll, threeD: true, hasDice: true, diceInView: true, reducedMotion: false, ...overrides,
})

describe('nextHeldRoll', () => {
  it.each([
    ['a qualifying roll is held', null, rolled(1), 1],
    ['a newer roll replaces the held one', 1, rolled(2), 2],
    ['3D off shows at once', null, rolled(1, { threeD: false }), null],
    ['a roll without dice shows at once', null, rolled(1, { hasDice: false }), null],
    ['a roll outside the dice views shows at once', null, rolled(1, { diceInView: false }), null],
    ['reduced motion shows at once', null, rolled(1, { reducedMotion: true }), null],
    ['a newer roll that does not qualify reveals the older one', 1, rolled(2, { hasDice: false }), null],
    ['its dice settling reveals it', 3, { type: 'settled', roll: 3 }, null],
    ['a stale settled event is ignored', 4, { type: 'settled', roll: 3 }, 4],
    ['its time running out reveals it', 3, { type: 'timedOut', roll: 3 }, null],
    ['a stale time-out is ignored', 4, { type: 'timedOut', roll: 3 }, 4],
    ['settled with nothing held stays empty', null, { type: 'settled', roll: 3 }, null],
    ['hiding the result reveals it', 5, { type: 'unwatched' }, null],
    ['switching 3D off reveals it', 5, { type: 'stopped' }, null],
  ])('%s', (_, held, event, expected) => {
    expect(nextHeldRoll(held, event)).toBe(expected)
  })

  it('refuses an unknown event clearly', () => {
    expect(() => nextHeldRoll(null, { type: 'bogus' })).toThrow('Unknown reveal event: bogus')
  })
})
