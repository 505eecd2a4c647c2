import { describe, expect, it } from 'vitest'
import {
  contrastRatio,
  darkInk,
  diceColorPresets,
  isHardToSee,
  isHexColor,
  lightInk,
  mixColor,
  readableInk,
  relativeLuminance,
  resolveDiceColor,
  resolveTrayColor,
  trayBackground,
  trayColorPresets,
} from './colors.js'

describe('colour values', () => {
  it.each([
    ['#d67a3e', true],
    ['#D67A3E', true],
    ['#d67a3', false],
    ['#d67a3e0', false],
    ['d67a3e', false],
    ['#g67a3e', false],
    [' #d67a3e', false],
    [null, false],
    [0xd67a3e, false],
  ])('isHexColor(%j) is %s', (value, expected) => {
    expect(isHexColor(value)).toBe(expected)
  })

  it.each([
    [resolveDiceColor, '#D67A3E', '#d67a3e'],
    [resolveDiceColor, '#AbCdEf', '#abcdef'],
    [resolveDiceColor, 'teal', '#d67a3e'],
    [resolveDiceColor, undefined, '#d67a3e'],
    [resolveDiceColor, 'gold', '#e0b23a'],
    [resolveDiceColor, 'dark-felt', '#d67a3e'],
    [resolveTrayColor, 'wood', '#5a3a22'],
    [resolveTrayColor, 'copper', '#402f26'],
    [resolveTrayColor, '#402F26', '#402f26'],
    [resolveTrayColor, '#12345', '#402f26'],
  ])('%o of %j is %s', (resolve, value, expected) => {
    expect(resolve(value)).toBe(expected)
  })

  it('keeps the presets in their fixed order with the defaults first', () => {
    expect(diceColorPresets.map((p) => p.id)).toEqual([
      'copper', 'bone', 'onyx', 'emerald', 'sapphire', 'ruby', 'amethyst', 'gold',
    ])
    expect(trayColorPresets.map((p) => p.id)).toEqual([
      'dark-felt', 'green-felt', 'blue-felt', 'teal-felt', 'wine', 'slate', 'wood', 'black',
    ])
    for (const p of [...diceColorPresets, ...trayColorPresets]) expect(p.hex).toMatch(/^#[0-9a-f]{6}$/)
  })
})

describe('colour arithmetic', () => {
  it.each([
    ['#402f26', '#ffffff', 0.1, '#53443c'],
    ['#402f26', '#000000', 0.2, '#33261e'],
    ['#000000', '#010101', 0.5, '#010101'], // a half rounds up
    ['#000000', '#030303', 0.5, '#020202'],
    ['#FFFFFF', '#000000', 0, '#ffffff'],
    ['#123456', '#abcdef', 1, '#abcdef'],
  ])('mixColor(%s, %s, %s) is %s', (a, b, f, expected) => {
    expect(mixColor(a, b, f)).toBe(expected)
  })

  it.each([
    ['#000000', 0],
    ['#ffffff', 1],
    ['#0a0a0a', 0.0030352], // below the linear threshold 0.03928
    ['#808080', 0.2158605],
  ])('relativeLuminance(%s) is about %s', (hex, expected) => {
    expect(relativeLuminance(hex)).toBeCloseTo(expected, 6)
  })

  it('gives the contrast ratio either way round, from 1 to 21', () => {
    expect(contrastRatio('#000000', '#ffffff')).toBeCloseTo(21, 10)
    expect(contrastRatio('#ffffff', '#000000')).toBeCloseTo(21, 10)
    expect(contrastRatio('#3f78dc', '#3f78dc')).toBe(1)
  })

  it('finds copper dice readable on the dark felt tray', () => {
    expect(contrastRatio('#d67a3e', '#402f26')).toBeCloseTo(4.06, 2)
    expect(isHardToSee('#d67a3e', '#402f26')).toBe(false)
  })

  it('warns about onyx dice on every tray preset but black', () => {
    const ratios = trayColorPresets.map((t) => [t.id, contrastRatio('#4a4d57', t.hex), isHardToSee('#4a4d57', t.hex)])
    for (const [id, ratio, hard] of ratios) {
      if (id === 'black') {
        expect(ratio).toBeCloseTo(2.18, 2)
        expect(hard).toBe(false)
      } else {
        expect(ratio).toBeGreaterThanOrEqual(1.19)
        expect(ratio).toBeLessThanOrEqual(1.67)
        expect(hard).toBe(true)
      }
    }
  })

  it.each([
    ['#ffffff', darkInk],
    ['#000000', lightInk],
    ['#d67a3e', darkInk],
    ['#4a4d57', lightInk],
    ['#d0364c', lightInk],
    ['#e8dcc4', darkInk],
  ])('readableInk(%s) is %s', (hex, ink) => {
    expect(readableInk(hex)).toBe(ink)
  })

  it('refuses to compute with something that is not a colour', () => {
    expect(() => contrastRatio('copper', '#000000')).toThrow('Not a colour: copper')
  })
})

describe('trayBackground', () => {
  it.each([
    ['#402f26', null],
    ['#402F26', null],
    [
      '#1f4a33',
      'repeating-linear-gradient(35deg, #d9b48d07 0 1px, transparent 1px 4px), radial-gradient(ellipse at 46% 40%, #355c47, #193b29 76%)',
    ],
    [
      '#141414',
      'repeating-linear-gradient(35deg, #d9b48d07 0 1px, transparent 1px 4px), radial-gradient(ellipse at 46% 40%, #2c2c2c, #101010 76%)', // 20 + 235 × 0.1 = 43.5 rounds up
    ],
  ])('of %s', (hex, expected) => {
    expect(trayBackground(hex)).toBe(expected)
  })

  it('leaves the default for a custom colour equal to the dark felt', () => {
    expect(trayBackground(resolveTrayColor('#402F26'))).toBeNull()
  })
})
