import { describe, expect, it } from 'vitest'
import { parseOrEmpty, stepDieInText, stepModifierInText, summarizeExpression, textFromTerms } from './editing.js'
import { notationMessages } from '../dice/notation.js'

const ok = (text) => ({ ok: true, text })
const refused = (code) => ({ ok: false, message: notationMessages[code] })

const twentyTerms = Array.from({ length: 20 }, (_, i) => (i % 2 ? '1' : '1d4')).join('+')
const big = '+100000000'.repeat(11)
const text116 = '1d4' + big + '+12' // adding "+1d6" makes exactly 120 characters
const text117 = '1d4' + big + '+123'

describe('stepDieInText', () => {
  it.each([
    ['2D6 + 3', 8, -1, ok('2D6 + 3')], // nothing to remove: the text is left as typed
    ['2D6 + 3', 8, +1, ok('2d6+1d8+3')],
    ['4d6dl1', 6, +1, ok('4d6dl1+1d6')],
    ['-1d6', 6, +1, ok('-1d6+1d6')],
    ['3', 4, +1, ok('1d4+3')],
    ['', 20, +1, ok('1d20')],
    ['   ', 20, +1, ok('1d20')],
    ['1d6+2', 6, -1, ok('2')],
    ['1d6', 6, -1, ok('')],
    ['2d6+1d8+3d6', 6, +1, ok('3d6+1d8+3d6')], // the first plain die of that size
    ['2d6+1d8+3d6', 6, -1, ok('1d6+1d8+3d6')],
    ['1d20+5-2', 20, +1, ok('2d20+5-2')],
    ['2+1d4+3', 8, +1, ok('2+1d4+1d8+3')], // right after the last dice term
    ['d20', 20, -1, ok('')],
    ['1d6kh1', 6, -1, ok('1d6kh1')],
    [text116, 6, +1, ok('1d4+1d6' + big + '+12')],
  ])('%j with d%i stepped %i', (text, faces, step, expected) => {
    expect(stepDieInText(text, faces, step)).toEqual(expected)
  })

  it.each([
    ['101 dice', '100d6', 6, 'too_many_dice'],
    ['101 dice of two sizes', '60d6+40d4', 8, 'too_many_dice'],
    ['21 terms', twentyTerms, 6, 'too_many_terms'],
    ['121 characters', text117, 6, 'too_long'],
    ['an unparsable text', '2x6', 6, 'syntax'],
    ['a text the engine refuses', '2d7', 6, 'unsupported_die'],
  ])('refuses a step to %s', (_, text, faces, code) => {
    expect(stepDieInText(text, faces, +1)).toEqual(refused(code))
  })

  it('refuses even a step down on an unparsable text', () => {
    expect(stepDieInText('2d6+', 6, -1)).toEqual(refused('syntax'))
  })
})

describe('stepModifierInText', () => {
  it.each([
    ['1+2d6+2', +1, ok('2d6+4')],
    ['2d6+1', -1, ok('2d6')],
    ['', +1, ok('1')],
    ['2d6', -1, ok('2d6-1')],
    ['1', -1, ok('')],
    ['2d6-3+1d4', +1, ok('2d6+1d4-2')],
    ['3-0', -1, ok('2')],
    ['100000000', +1, refused('modifier_too_large')],
    ['1d6-100000000', -1, refused('modifier_too_large')],
    ['2d6+', +1, refused('syntax')],
  ])('%j stepped %i', (text, step, expected) => {
    expect(stepModifierInText(text, step)).toEqual(expected)
  })

  it('does not make the text longer than the limit', () => {
    const text = '1d4+' + '1d4+'.repeat(18) + '9999999' // 87 characters, 20 terms
    expect(stepModifierInText(text, +1)).toEqual(ok('1d4+' + '1d4+'.repeat(18) + '10000000'))
  })
})

describe('summarizeExpression', () => {
  it.each([
    [
      '2d6+1d8+1d6kh1-1d4+3-1',
      { valid: true, quantities: [{ faces: 6, count: 2 }, { faces: 8, count: 1 }], modifier: 2, modeAllowed: false },
    ],
    ['1d20+5', { valid: true, quantities: [{ faces: 20, count: 1 }], modifier: 5, modeAllowed: true }],
    ['d8+2d6+d8', { valid: true, quantities: [{ faces: 8, count: 2 }, { faces: 6, count: 2 }], modifier: 0, modeAllowed: false }],
    ['2d20', { valid: true, quantities: [{ faces: 20, count: 2 }], modifier: 0, modeAllowed: false }],
    ['', { valid: true, quantities: [], modifier: 0, modeAllowed: false }],
    [' \t', { valid: true, quantities: [], modifier: 0, modeAllowed: false }],
    ['2d6+x', { valid: false, quantities: [], modifier: 0, modeAllowed: false }],
  ])('%j', (text, summary) => {
    expect(summarizeExpression(text)).toEqual(summary)
  })
})

describe('reading and writing terms', () => {
  it('reads blank texts as no terms and passes on other failures with their message', () => {
    expect(parseOrEmpty('\u3000')).toEqual({ ok: true, terms: [] })
    expect(parseOrEmpty('2d')).toEqual(refused('syntax'))
  })

  it('writes no terms as the empty text and refuses terms the engine would not read back', () => {
    expect(textFromTerms([])).toEqual(ok(''))
    expect(textFromTerms([{ kind: 'dice', sign: 1, count: 101, faces: 6 }])).toEqual(refused('too_many_dice'))
  })
})
