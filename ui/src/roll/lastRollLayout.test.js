import { describe, it, expect } from 'vitest'
import { totalLayout, totalRange, modifierText, signedNumber, chipMinWidth, showsModifier } from './lastRollLayout.js'
import { parseDiceExpression } from '../dice/notation.js'

// A result shaped like the engine's, with every die at its lowest face.
function resultOf(expression) {
  const parsed = parseDiceExpression(expression)
  const dice = []
  let modifier = 0
  for (const term of parsed.terms) {
    if (term.kind === 'number') modifier += term.value
    else for (let i = 0; i < term.count; i++) dice.push({ faces: term.faces, value: 1, sign: term.sign, kept: true })
  }
  return { dice, modifier }
}

describe('last-roll widths', () => {
  it.each([
    ['1d20+5', 25, 6, false],
    ['100d100', 10000, 100, false],
    ['100d100+100000', 110000, 100100, true],
    ['1d6-1d6', 5, -5, false],
    ['-3', -3, -3, false],
    ['20d100-100000000', -99998000, -99999980, true],
  ])('%s ranges %i to %i', (expression, highest, lowest, long) => {
    const result = resultOf(expression)
    expect(totalRange(result)).toEqual({ highest, lowest })
    const chars = Math.max(signedNumber(highest).length, signedNumber(lowest).length)
    expect(totalLayout(result)).toEqual({ minWidth: `max(${chars}ch, 58px)`, long })
  })

  it('leaves dropped dice out of the range', () => {
    const result = { modifier: 0, dice: [{ faces: 20, value: 3, sign: 1, kept: false }, { faces: 20, value: 9, sign: 1, kept: true }] }
    expect(totalRange(result)).toEqual({ highest: 20, lowest: 1 })
  })

  it.each([
    [{ faces: 6, sign: 1 }, 'max(23px, calc(1ch + 10px))'],
    [{ faces: 100, sign: 1 }, 'max(23px, calc(3ch + 10px))'],
    [{ faces: 20, sign: -1 }, 'max(23px, calc(3ch + 10px))'],
  ])('chip of %o is at least %s wide', (die, width) => {
    expect(chipMinWidth(die)).toBe(width)
  })

  it.each([
    [3, '+ 3'],
    [-2, '\u2212 2'],
    [0, '+ 0'],
  ])('modifier %i reads %j', (modifier, text) => {
    expect(modifierText(modifier)).toBe(text)
  })

  it.each([
    [{ modifier: 0, dice: [{}] }, false],
    [{ modifier: 0, dice: [] }, true],
    [{ modifier: -1, dice: [{}] }, true],
  ])('modifier shown for %o: %s', (result, shown) => {
    expect(showsModifier(result)).toBe(shown)
  })

  it('writes negative numbers with the minus sign', () => {
    expect(signedNumber(-12)).toBe('\u221212')
    expect(signedNumber(7)).toBe('7')
  })
})
