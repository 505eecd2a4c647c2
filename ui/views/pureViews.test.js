import { describe, it, expect } from 'vitest'
import { favoritePageCount, favoritePageOf, favoriteKeyHint } from './paging.js'
import { totalLayout, totalRange, modifierText, signedNumber, chipMinWidth, showsModifier } from './lastRollLayout.js'
import { parseDiceExpression } from '../dice/notation.js'
import { isTextEntry, pageStepOf, passesKeyGate } from './homeKeys.js'

describe('favourite paging', () => {
  it.each([
    [0, 1],
    [1, 1],
    [5, 1],
    [6, 2],
    [10, 2],
    [11, 3],
  ])('%i favourites make %i pages', (n, pages) => {
    expect(favoritePageCount(n)).toBe(pages)
  })

  it.each([
    [0, 0, 1],
    [4, 0, 5],
    [5, 1, 1],
    [9, 1, 5],
    [12, 2, 3],
  ])('index %i is on page %i with key %i', (index, page, key) => {
    expect(favoritePageOf(index)).toBe(page)
    expect(favoriteKeyHint(index)).toBe(key)
    expect(favoriteKeyHint(index % 5)).toBe(key)
  })
})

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

describe('home-view key gate', () => {
  it.each([
    [{}, true],
    [{ shiftKey: true }, true],
    [{ ctrlKey: true }, false],
    [{ altKey: true }, false],
    [{ metaKey: true }, false],
    [{ repeat: true }, false],
  ])('%o passes: %s', (flags, passes) => {
    expect(passesKeyGate({ repeat: false, ctrlKey: false, altKey: false, metaKey: false, ...flags })).toBe(passes)
  })

  it.each([
    ['<input>', 'input', true],
    ['<textarea></textarea>', 'textarea', true],
    ['<select></select>', 'select', true],
    ['<div contenteditable=""><b>x</b></div>', 'b', true],
    ['<div contenteditable="true"><b>x</b></div>', 'b', true],
    ['<div contenteditable="false"><b>x</b></div>', 'b', false],
    ['<button>x</button>', 'button', false],
  ])('%s: target %s is a text entry: %s', (html, selector, entry) => {
    document.body.innerHTML = html
    expect(isTextEntry(document.body.querySelector(selector))).toBe(entry)
  })

  it.each([
    [{ key: '[' }, -1],
    [{ key: 'PageUp' }, -1],
    [{ key: 'ü', code: 'BracketLeft' }, -1],
    [{ key: ']' }, 1],
    [{ key: 'PageDown' }, 1],
    [{ key: '+', code: 'BracketRight' }, 1],
    [{ key: 'd', code: 'KeyD' }, 0],
  ])('%o steps %i', (event, step) => {
    expect(pageStepOf(event)).toBe(step)
  })
})
