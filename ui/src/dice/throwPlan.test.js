import { describe, it, expect } from 'vitest'
import {
  diceToPieces, limitPieces, buildThrowPlan, pieceFace, hashSeed, seededRandom, throwVectors, trayTier,
} from './throwPlan.js'

const die = (faces, value, { kept = true, sign = 1 } = {}) => ({ faces, value, kept, sign })
const many = (count, faces, value = 1) => Array.from({ length: count }, () => die(faces, value))

describe('diceToPieces', () => {
  it.each([
    [100, [[100, 0, 'tens', 100], [10, 0, 'units', 10]]],
    [7, [[100, 0, 'tens', 100], [10, 7, 'units', 7]]],
    [40, [[100, 40, 'tens', 40], [10, 0, 'units', 10]]],
    [47, [[100, 40, 'tens', 40], [10, 7, 'units', 7]]],
    [5, [[100, 0, 'tens', 100], [10, 5, 'units', 5]]],
    [99, [[100, 90, 'tens', 90], [10, 9, 'units', 9]]],
  ])('splits a d100 showing %i into tens and units with the faces to force', (value, expected) => {
    const pieces = diceToPieces([die(100, value)])
    expect(pieces.map((p) => [p.faces, p.value, p.part, pieceFace(p)])).toEqual(expected)
  })

  it('dims dice that do not count and keeps result order', () => {
    const pieces = diceToPieces([
      die(20, 15), die(4, 3, { sign: -1 }), die(6, 1, { kept: false }), die(100, 30, { kept: false }),
    ])
    expect(pieces.map((p) => [p.faces, p.value, p.dimmed, p.part])).toEqual([
      [20, 15, false, null],
      [4, 3, true, null],
      [6, 1, true, null],
      [100, 30, true, 'tens'],
      [10, 0, true, 'units'],
    ])
  })

  it('gives the plain value as the face of ordinary dice', () => {
    for (const faces of [2, 3, 4, 6, 8, 10, 12, 20]) {
      const [piece] = diceToPieces([die(faces, faces)])
      expect(pieceFace(piece)).toBe(faces)
    }
  })
})

describe('limitPieces and buildThrowPlan', () => {
  it.each([
    ['25d6', many(25, 6), 20, 5],
    ['3d6', many(3, 6), 3, 0],
    ['2d100', many(2, 100, 55), 4, 0],
    ['19d6+1d100', [...many(19, 6), die(100, 12)], 19, 1],
    ['10d100', many(10, 100, 12), 20, 0],
    ['11d100', many(11, 100, 12), 20, 1],
    ['1d100 then 19d6', [die(100, 12), ...many(19, 6)], 20, 1],
    ['no dice', [], 0, 0],
    ['100d6', many(100, 6), 20, 80],
  ])('%s shows %i pieces with %i more', (_, dice, shown, more) => {
    const result = limitPieces(diceToPieces(dice), 20)
    expect(result.shown).toHaveLength(shown)
    expect(result.more).toBe(more)
    // The plan converts only the dice it could show, to the same pieces.
    const plan = buildThrowPlan({ dice }, 20, 1)
    expect([plan.pieces, plan.more]).toEqual([result.shown, result.more])
  })

  it('stops at the first piece that does not fit, even when a smaller one would', () => {
    const pieces = diceToPieces([...many(19, 6), die(100, 12), die(6, 2)])
    const { shown, more } = limitPieces(pieces, 20)
    expect(shown).toHaveLength(19)
    expect(more).toBe(2)
  })

  it('never shows a units die without its tens die', () => {
    const pieces = diceToPieces(many(3, 100, 12))
    const { shown } = limitPieces(pieces, 5)
    expect(shown.map((p) => p.part)).toEqual(['tens', 'units', 'tens', 'units'])
  })

  it('seeds the plan with the roll number', () => {
    const plan = buildThrowPlan({ dice: [die(6, 4), die(6, 2)] }, 20, 1)
    expect(plan.seed).toBe(873244444)
    expect(plan.pieces).toHaveLength(2)
    expect(plan.more).toBe(0)
  })
})

describe('seeds', () => {
  it.each([
    ['1', 873244444],
    ['', 2166136261],
    ['a', 0xe40c292c],
    ['foobar', 0xbf9cf968],
  ])('hashSeed(%j) is the 32-bit FNV-1a hash', (text, hash) => {
    expect(hashSeed(text)).toBe(hash)
  })

  it('hashes a number by its decimal text', () => {
    expect(hashSeed(1)).toBe(hashSeed('1'))
    expect(hashSeed(1234567)).toBe(hashSeed('1234567'))
  })

  it('draws the published mulberry32 sequence', () => {
    const draw = seededRandom(873244444)
    expect(draw()).toBeCloseTo(0.8317172497, 10)
    expect(draw()).toBeCloseTo(0.1230088961, 10)
    expect(draw()).toBeCloseTo(0.8262572752, 10)
  })

  it('stays in [0, 1) and repeats for the same seed', () => {
    const a = seededRandom(0)
    const b = seededRandom(0)
    for (let i = 0; i < 1000; i += 1) {
      const x = a()
      expect(x).toBeGreaterThanOrEqual(0)
      expect(x).toBeLessThan(1)
      expect(b()).toBe(x)
    }
  })
})

describe('throwVectors', () => {
  const display = { currentWidth: 180, currentHeight: 66.5, containerWidth: 360, containerHeight: 133 }
  const pieces = [
    { faces: 20, value: 17, dimmed: false, part: null },
    { faces: 2, value: 1, dimmed: false, part: null },
    { faces: 100, value: 40, dimmed: true, part: 'tens' },
  ]
  const options = {
    display,
    strength: 0.8,
    inertiaOf: (p) => (p.faces === 20 ? 6 : 8),
    flatOf: (p) => p.faces === 2,
  }
  const golden = [
    {
      index: 0, type: 'd20', op: '+', sid: 0, gid: 0, glvl: 0,
      pos: { x: -324, y: 105.98731040031203, z: 215.69624859839678 },
      velocity: { x: 66.62724314988662, y: -100.32506283563136, z: -10 },
      angle: { x: 1.2737316128736336, y: 1.743327894128603, z: 0 },
      axis: { x: 0.10651312628760934, y: 0.4860319425351918, z: 0.08146576164290309, a: 0.5599418862257153 },
    },
    {
      index: 1, type: 'd2', op: '+', sid: 0, gid: 0, glvl: 0,
      pos: { x: -226.51718878030317, y: 119.7, z: 312.6423394307494 },
      velocity: { x: 8.835198627868357, y: -8.184274117683744, z: 3000 },
      angle: { x: 96, y: 8, z: 0 },
      axis: { x: 1, y: 1, z: 0.8128823025617748, a: 0.4507431734818965 },
    },
    {
      index: 2, type: 'd100', op: '+', sid: 0, gid: 0, glvl: 0,
      pos: { x: -324, y: 110.79847883743378, z: 216.52654139325023 },
      velocity: { x: 102.00782883235979, y: -64.02117321351959, z: -10 },
      angle: { x: 2.212638537646543, y: 1.9642992681534355, z: 0 },
      axis: { x: 0.2049570786766708, y: 0.5641750497743487, z: 0.372878780355677, a: 0.7718507924582809 },
    },
  ]

  const closeTo = (value) =>
    typeof value === 'number'
      ? expect.closeTo(value, 9)
      : typeof value === 'object'
        ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, closeTo(v)]))
        : value

  it('matches the recorded throw for a fixed display and seed', () => {
    expect(throwVectors(pieces, hashSeed(7), options)).toEqual(golden.map(closeTo))
  })

  it('gives the same throw again for the same seed and another for a new seed', () => {
    const again = throwVectors(pieces, hashSeed(7), options)
    expect(again).toEqual(throwVectors(pieces, hashSeed(7), options))
    expect(throwVectors(pieces, hashSeed(8), options)[0].pos).not.toEqual(again[0].pos)
  })

  it('starts every die inside the tray walls and above the felt', () => {
    const vectors = throwVectors(many(20, 6).map((d) => ({ ...d, part: null })), hashSeed(99), { display })
    for (const v of vectors) {
      expect(Math.abs(v.pos.x)).toBeLessThanOrEqual(display.containerWidth * 0.9 + 1e-9)
      expect(Math.abs(v.pos.y)).toBeLessThanOrEqual(display.containerHeight * 0.9 + 1e-9)
      expect(v.pos.z).toBeGreaterThanOrEqual(200)
      expect(v.pos.z).toBeLessThan(400)
    }
  })
})

describe('trayTier', () => {
  it.each([
    [0, true, 'compact'], [3, true, 'compact'], [4, true, 'medium'], [8, true, 'medium'],
    [9, true, 'large'], [20, true, 'large'], [20, false, 'compact'], [5, false, 'compact'],
  ])('%i pieces with 3D %s is %s', (count, enabled, tier) => {
    expect(trayTier(count, enabled)).toBe(tier)
  })
})
