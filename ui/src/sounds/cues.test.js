import { beforeEach, describe, expect, it } from 'vitest'
import { createRollSounds, naturalKind } from './cues.js'

let log
let switches
let cues
const player = {}
for (const name of ['hits', 'landing', 'roll', 'natural', 'stopAll', 'suspend', 'resume']) {
  player[name] = (...args) => log.push(args.length ? [name, ...args] : [name])
}

beforeEach(() => {
  log = []
  switches = { dice: true, naturalTwenty: true, naturalOne: true }
  cues = createRollSounds(player, () => switches)
})

const heldThrow = (roll, natural = null) => {
  cues.rolled(roll, { held: true, natural, dice: 3 })
  cues.thrown(roll, 3)
  cues.landed(roll, 3)
  cues.revealed(roll)
}

describe('a roll and its sounds', () => {
  it('plays hits at the throw and felt at rest for a held 3D roll, and no roll sound at its reveal', () => {
    heldThrow(1, 'twenty')
    expect(log).toEqual([['stopAll'], ['hits', 3], ['landing', 3], ['natural', 'twenty']])
  })

  it('plays the roll sound at the reveal of a roll without a throw, then the natural sound', () => {
    cues.rolled(1, { held: false, natural: 'one', dice: 1 })
    cues.thrown(1, 1) // a throw of a result that is already shown makes no sound
    cues.landed(1, 1)
    cues.revealed(1)
    cues.revealed(1)
    expect(log).toEqual([['stopAll'], ['roll'], ['natural', 'one']])
  })

  it('plays no roll sound for a result without dice, and nothing for a throw of no pieces', () => {
    cues.rolled(1, { held: false, natural: null, dice: 0 })
    cues.revealed(1)
    cues.rolled(2, { held: true, natural: null, dice: 2 })
    cues.thrown(2, 0)
    cues.landed(2, 0)
    expect(log).toEqual([['stopAll'], ['stopAll']])
  })

  it('cuts the previous roll at a new one and ignores the old roll\'s late cues', () => {
    cues.rolled(1, { held: true, natural: 'twenty', dice: 1 })
    cues.thrown(1, 1)
    cues.rolled(2, { held: false, natural: null, dice: 2 })
    cues.landed(1, 1)
    cues.revealed(1)
    cues.revealed(2)
    expect(log).toEqual([['stopAll'], ['hits', 1], ['stopAll'], ['roll']])
  })

  it.each([
    ['everything on', { dice: true, naturalTwenty: true, naturalOne: true }, 'twenty', [['roll'], ['natural', 'twenty']]],
    ['the natural 20 switch off', { dice: true, naturalTwenty: false, naturalOne: true }, 'twenty', [['roll']]],
    ['only the natural 1 switch off, a natural 20', { dice: true, naturalTwenty: true, naturalOne: false }, 'twenty',
      [['roll'], ['natural', 'twenty']]],
    ['the natural 1 switch off', { dice: true, naturalTwenty: true, naturalOne: false }, 'one', [['roll']]],
    ['the dice switch off, natural switches on', { dice: false, naturalTwenty: true, naturalOne: true }, 'twenty', []],
    ['no switches at all', null, 'one', []],
  ])('natural sound with %s', (_, given, natural, expected) => {
    switches = given
    cues.rolled(1, { held: false, natural, dice: 1 })
    cues.revealed(1)
    expect(log.slice(1)).toEqual(expected)
  })

  it('reads the switches afresh at every cue', () => {
    cues.rolled(1, { held: true, natural: null, dice: 2 })
    cues.thrown(1, 2)
    switches = { ...switches, dice: false }
    cues.landed(1, 2)
    expect(log).toEqual([['stopAll'], ['hits', 2]])
  })
})

describe('visibility and mute', () => {
  it('suspends while hidden, stays silent then, and resumes when shown with the dice switch on', () => {
    cues.rolled(1, { held: true, natural: 'twenty', dice: 2 })
    cues.setVisible(false)
    cues.thrown(1, 2)
    cues.landed(1, 2)
    cues.revealed(1)
    cues.setVisible(true)
    switches = { ...switches, dice: false }
    cues.setVisible(false)
    cues.setVisible(true)
    expect(log).toEqual([['stopAll'], ['suspend'], ['resume'], ['suspend']])
  })

  it('stays muted for good', () => {
    cues.mute()
    cues.setVisible(false)
    cues.setVisible(true)
    heldThrow(1, 'twenty')
    cues.rolled(2, { held: false, natural: 'one', dice: 1 })
    cues.revealed(2)
    expect(log).toEqual([['stopAll'], ['suspend'], ['stopAll'], ['stopAll']])
  })

  it('keeps rolling when the player throws', () => {
    const broken = new Proxy({}, { get: () => () => { throw new Error('no audio') } })
    const quiet = createRollSounds(broken, () => switches)
    const error = console.error
    console.error = () => {}
    try {
      expect(() => {
        quiet.rolled(1, { held: true, natural: 'twenty', dice: 1 })
        quiet.thrown(1, 1)
        quiet.revealed(1)
        quiet.setVisible(false)
        quiet.mute()
      }).not.toThrow()
    } finally {
      console.error = error
    }
  })
})

describe('naturalKind', () => {
  it.each([
    [{ keptNaturalTwenty: true, keptNaturalOne: false }, 'twenty'],
    [{ keptNaturalTwenty: false, keptNaturalOne: true }, 'one'],
    [{ keptNaturalTwenty: false, keptNaturalOne: false }, null],
    [null, null],
  ])('%j is %s', (result, kind) => {
    expect(naturalKind(result)).toBe(kind)
  })
})
