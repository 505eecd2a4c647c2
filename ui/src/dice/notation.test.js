// @vitest-environment node
import { describe, it, expect, vi, afterEach } from 'vitest'
import {
  parseDiceExpression,
  compactExpression,
  displayExpression,
  termText,
  isSingleD20,
  pickExtremes,
  keptFlags,
  rollExpression,
  createDieRoller,
  notationMessages,
  notationFailure,
  dieRoller,
  pooledFill,
  POOL_WORDS,
} from './notation.js'

const d = (count, faces, sign = 1, rule, limit) =>
  rule ? { kind: 'dice', sign, count, faces, rule, limit } : { kind: 'dice', sign, count, faces }
const n = (value) => ({ kind: 'number', value })

// A roller that hands out the given faces in order and fails loudly when it runs out.
function scripted(...faces) {
  const queue = [...faces]
  return {
    face(sides) {
      if (!queue.length) throw new Error('the test gave too few dice')
      const value = queue.shift()
      if (value < 1 || value > sides) throw new Error(`face ${value} does not fit a d${sides}`)
      return value
    },
    left: () => queue.length,
  }
}

describe('parseDiceExpression accepts', () => {
  const cases = [
    ['2d6+3', [d(2, 6), n(3)]],
    ['d20', [d(1, 20)]],
    ['+2d6', [d(2, 6)]],
    ['-1d6+4', [d(1, 6, -1), n(4)]],
    ['2 D 6 + 3', [d(2, 6), n(3)]],
    ['2D6KH1', [d(2, 6, 1, 'kh', 1)]],
    ['1 0d6', [d(10, 6)]],
    ['02d06', [d(2, 6)]],
    ['\u00a0\u3000 2d6 \ufeff', [d(2, 6)]],
    ['2d6\u22123', [d(2, 6), n(-3)]],
    ['2d6 \u2013 3', [d(2, 6), n(-3)]],
    ['2d6\u20143', [d(2, 6), n(-3)]],
    ['4d6dl1+2', [d(4, 6, 1, 'dl', 1), n(2)]],
    ['4d6kh4', [d(4, 6, 1, 'kh', 4)]],
    ['4d6kl3', [d(4, 6, 1, 'kl', 3)]],
    ['4d6dh3', [d(4, 6, 1, 'dh', 3)]],
    ['3-0', [n(3), n(0)]],
    ['-0', [n(0)]],
    ['100000000', [n(100000000)]],
    ['100d6', [d(100, 6)]],
    ['60d6+40d4', [d(60, 6), d(40, 4)]],
    // Only each number is limited, not their sum; twelve of them still fit in 120 characters.
    [Array(12).fill('100000000').join('+'), Array(12).fill(n(100000000))],
    [Array(20).fill('9').join('+'), Array(20).fill(n(9))],
    // exactly 120 characters once trimmed
    ['  ' + '100000000+'.repeat(11) + '100d6kh100  ', [...Array(11).fill(n(100000000)), d(100, 6, 1, 'kh', 100)]],
    ['1d2+1d3+1d4+1d8+1d10+1d12+1d100', [d(1, 2), d(1, 3), d(1, 4), d(1, 8), d(1, 10), d(1, 12), d(1, 100)]],
  ]
  it.each(cases)('%j', (text, terms) => {
    expect(parseDiceExpression(text)).toEqual({ ok: true, terms })
  })

  it('reads negative zero as 0', () => {
    const { terms } = parseDiceExpression('-0')
    expect(Object.is(terms[0].value, 0)).toBe(true)
  })
})

describe('parseDiceExpression refuses', () => {
  const fill = (length) => '1'.repeat(length)
  const cases = [
    ['', 'empty'],
    ['   \t\n', 'empty'],
    ['\u2000\u202f', 'empty'],
    [fill(121), 'too_long'],
    ['x'.repeat(121), 'too_long'],
    ['  ' + '1'.repeat(120) + '  ', 'modifier_too_large'],
    ['2d6+', 'syntax'],
    ['2d6++3', 'syntax'],
    ['2d6+-3', 'syntax'],
    ['--3', 'syntax'],
    ['2d', 'syntax'],
    ['d', 'syntax'],
    ['2d6k1', 'syntax'],
    ['2d6kh', 'syntax'],
    ['2x6', 'syntax'],
    ['d%', 'syntax'],
    ['2d6*2', 'syntax'],
    ['١d6', 'syntax'],
    ['1000d6+x', 'syntax'],
    ['0d7', 'unsupported_die'],
    ['2d7', 'unsupported_die'],
    ['d1', 'unsupported_die'],
    ['1d1000', 'unsupported_die'],
    ['2d21', 'unsupported_die'],
    ['0d6', 'bad_count'],
    ['000d6', 'bad_count'],
    ['4d6dh4', 'bad_keep_drop'],
    ['4d6dl4', 'bad_keep_drop'],
    ['4d6kh0', 'bad_keep_drop'],
    ['4d6kl5', 'bad_keep_drop'],
    ['100000001', 'modifier_too_large'],
    ['5-999999999999999999999', 'modifier_too_large'],
    ['101d6', 'too_many_dice'],
    ['60d6+41d4', 'too_many_dice'],
    [Array(21).fill('1').join('+'), 'too_many_terms'],
    [Array(21).fill('6d6').join('+'), 'too_many_terms'],
  ]
  it.each(cases)('%j with %s', (text, code) => {
    expect(parseDiceExpression(text)).toEqual({ ok: false, code, message: notationMessages[code] })
  })

  // The first failing piece ends the parse, and only then are the totals weighed.
  const precedence = [
    ['length over syntax', 'x'.repeat(121), 'too_long'],
    ['the first failing piece wins', '2d7+0d6', 'unsupported_die'],
    ['the first failing piece wins, other way round', '0d6+2d7', 'bad_count'],
    ['a failing piece over the dice total', '101d6+2d7', 'unsupported_die'],
    ['a failing piece over the term count', Array(21).fill('1').join('+') + '+x', 'syntax'],
    ['term count over dice total', Array(21).fill('5d6').join('+'), 'too_many_terms'],
    ['faces over count', '0d7', 'unsupported_die'],
    ['a huge count still reads its rule exactly', '10000000000000000001d6dh10000000000000000000+x', 'syntax'],
  ]
  it.each(precedence)('%s', (_, text, code) => {
    expect(parseDiceExpression(text).code).toBe(code)
  })

  // Each code the engine gives (the refusals above, and the mode refusal of a roll) has one
  // sentence: a capital, a full stop, and no code is left without a use.
  it('has a sentence for every code', () => {
    const codes = new Set([...cases.map(([, code]) => code), 'mode_not_allowed'])
    expect(Object.keys(notationMessages).sort()).toEqual([...codes].sort())
    for (const code of codes) expect(notationMessages[code], code).toMatch(/^[A-Z][^\n]*\.$/)
  })
})

describe('written forms', () => {
  const cases = [
    ['d20', '1d20', '1d20'],
    ['+2d6', '2d6', '2d6'],
    ['-1d6+4', '-1d6 + 4', '-1d6+4'],
    ['-1d4-2', '-1d4 - 2', '-1d4-2'],
    ['3-0', '3 + 0', '3+0'],
    ['0+2d6', '0 + 2d6', '0+2d6'],
    ['4D6DL1 + 02', '4d6dl1 + 2', '4d6dl1+2'],
    ['2d20kh1-5', '2d20kh1 - 5', '2d20kh1-5'],
  ]
  it.each(cases)('%j displays as %j and compacts to %j', (text, display, compact) => {
    const { terms } = parseDiceExpression(text)
    expect(displayExpression(terms)).toBe(display)
    expect(compactExpression(terms)).toBe(compact)
  })

  it('writes a term without its sign', () => {
    expect([d(4, 6, -1, 'dl', 1), n(-7), d(1, 20)].map(termText)).toEqual(['4d6dl1', '7', '1d20'])
  })
})

describe('isSingleD20', () => {
  it.each([
    ['1d20', true],
    ['d20+5', true],
    ['1d20+5-1', true],
    ['3+1d20', true],
    ['2d20', false],
    ['1d20kh1', false],
    ['-1d20', false],
    ['1d20+1d4', false],
    ['1d12', false],
    ['5', false],
  ])('%s is %s', (text, single) => {
    expect(isSingleD20(parseDiceExpression(text).terms)).toBe(single)
  })
})

describe('keep and drop', () => {
  it.each([
    ['kh1', [5, 5], [true, false]],
    ['kl1', [3, 3, 6], [true, false, false]],
    ['dl1', [2, 2, 6], [false, true, true]],
    ['dh1', [6, 6], [false, true]],
    ['kh2', [1, 6, 3, 6], [false, true, false, true]],
    ['kl2', [4, 1, 4, 1], [false, true, false, true]],
    ['dl1', [5, 4, 1, 4], [true, true, false, true]],
    ['dh2', [6, 2, 6, 6], [false, true, false, true]],
  ])('%s on %j', (rule, values, kept) => {
    const term = d(values.length, 6, 1, rule.slice(0, 2), Number(rule.slice(2)))
    expect(keptFlags(values, term)).toEqual(kept)
  })

  it('keeps everything without a rule', () => {
    expect(keptFlags([1, 2, 3], d(3, 6))).toEqual([true, true, true])
  })

  it('pickExtremes breaks ties by the earlier index', () => {
    expect([...pickExtremes([4, 9, 9, 1, 1], 2, true)].sort()).toEqual([1, 2])
    expect([...pickExtremes([4, 9, 9, 1, 1], 1, false)]).toEqual([3])
    expect([...pickExtremes([3, 3, 3], 2, false)].sort()).toEqual([0, 1])
  })
})

describe('rollExpression', () => {
  const action = (expression, mode = 'normal', name = '') => ({ name, expression, mode })

  const rolls = [
    // expression, mode, faces drawn, dice [value, kept, sign], modifier, total, nat20, nat1
    ['1d20+5', 'advantage', [12, 18], [[12, false, 1], [18, true, 1]], 5, 23, false, false],
    ['1d20+5', 'advantage', [15, 15], [[15, true, 1], [15, false, 1]], 5, 20, false, false],
    ['1d20', 'disadvantage', [20, 3], [[20, false, 1], [3, true, 1]], 0, 3, false, false],
    ['1d20', 'disadvantage', [7, 7], [[7, true, 1], [7, false, 1]], 0, 7, false, false],
    ['1d20', 'advantage', [1, 1], [[1, true, 1], [1, false, 1]], 0, 1, false, true],
    ['1d20', 'advantage', [20, 4], [[20, true, 1], [4, false, 1]], 0, 20, true, false],
    ['1d20', 'normal', [20], [[20, true, 1]], 0, 20, true, false],
    ['1d20-2', 'normal', [1], [[1, true, 1]], -2, -1, false, true],
    ['2d20kh1', 'normal', [20, 5], [[20, true, 1], [5, false, 1]], 0, 20, false, false],
    ['1d20+1d4', 'normal', [20, 1], [[20, true, 1], [1, true, 1]], 0, 21, false, false],
    ['4d6dl1', 'normal', [5, 4, 1, 4], [[5, true, 1], [4, true, 1], [1, false, 1], [4, true, 1]], 0, 13, false, false],
    ['1d20-1d4', 'normal', [15, 3], [[15, true, 1], [3, true, -1]], 0, 12, false, false],
    ['-2d6kh1+10-3', 'normal', [2, 5], [[2, false, -1], [5, true, -1]], 7, 2, false, false],
    ['5', 'normal', [], [], 5, 5, false, false],
  ]
  it.each(rolls)('%s in %s mode with %j', (expression, mode, faces, dice, modifier, total, nat20, nat1) => {
    const roller = scripted(...faces)
    const a = action(expression, mode)
    const outcome = rollExpression(a, roller)
    expect(outcome.ok).toBe(true)
    const { result } = outcome
    expect(result.action).toBe(a)
    expect(result.mode).toBe(mode)
    expect(result.dice.map((x) => [x.value, x.kept, x.sign])).toEqual(dice)
    expect(result).toMatchObject({ modifier, total, keptNaturalTwenty: nat20, keptNaturalOne: nat1 })
    expect(roller.left()).toBe(0)
  })

  it('records the faces of every die and the display form', () => {
    const { result } = rollExpression(action('2d6+1d20'), scripted(1, 2, 3))
    expect(result.dice.map((x) => x.faces)).toEqual([6, 6, 20])
    expect(result.display).toBe('2d6 + 1d20')
  })

  it.each([
    ['2d20', 'advantage', 'mode_not_allowed'],
    ['1d20kh1', 'advantage', 'mode_not_allowed'],
    ['-1d20', 'disadvantage', 'mode_not_allowed'],
    ['1d20+1d4', 'advantage', 'mode_not_allowed'],
    ['1d20', 'sideways', 'mode_not_allowed'],
    ['2d21', 'advantage', 'unsupported_die'],
    ['', 'disadvantage', 'empty'],
  ])('%j in %s mode fails with %s and draws nothing', (expression, mode, code) => {
    const roller = scripted()
    expect(rollExpression(action(expression, mode), roller)).toEqual({ ok: false, code, message: notationMessages[code] })
  })
})

describe('createDieRoller', () => {
  function words(...list) {
    const queue = [...list]
    const fill = (buffer) => {
      if (!queue.length) throw new Error('the test gave too few words')
      buffer[0] = queue.shift()
      return buffer
    }
    fill.left = () => queue.length
    return fill
  }

  it('throws back a d6 word at the bound and uses the next one', () => {
    const fill = words(4294967292, 5)
    expect(createDieRoller(fill).face(6)).toBe(6)
    expect(fill.left()).toBe(0)
  })

  it('maps the last word below the d20 bound to 20', () => {
    expect(createDieRoller(words(4294967279)).face(20)).toBe(20)
  })

  // For every face count: the largest accepted word is bound - 1, and every word from the bound
  // to 2^32 - 1 is thrown back. The bound is 2^32 - (2^32 mod n).
  const bounds = [
    [2, 4294967296], [3, 4294967295], [4, 4294967296], [6, 4294967292], [8, 4294967296],
    [10, 4294967290], [12, 4294967292], [20, 4294967280], [100, 4294967200],
  ]
  it.each(bounds)('d%i accepts words below %i only', (sides, bound) => {
    expect(bound).toBe(2 ** 32 - (2 ** 32 % sides))
    const roller = createDieRoller(words(bound - 1))
    expect(roller.face(sides)).toBe(((bound - 1) % sides) + 1)
    if (bound < 2 ** 32) {
      const rejected = []
      for (let w = bound; w < 2 ** 32; w++) rejected.push(w)
      const fill = words(...rejected, 0)
      expect(createDieRoller(fill).face(sides)).toBe(1)
      expect(fill.left()).toBe(0)
    }
  })

  it('spreads consecutive words evenly over the faces', () => {
    const fill = words(...Array.from({ length: 12 }, (_, i) => i))
    const roller = createDieRoller(fill)
    expect(Array.from({ length: 12 }, () => roller.face(6))).toEqual([1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6])
  })

  it('reuses one buffer for every draw', () => {
    const seen = new Set()
    const roller = createDieRoller((buffer) => {
      seen.add(buffer)
      buffer[0] = 7
    })
    roller.face(6)
    roller.face(20)
    expect(seen.size).toBe(1)
  })

  it.each([0, 2.5, -1, NaN, '6'])('refuses %j sides', (sides) => {
    expect(() => createDieRoller(words(1)).face(sides)).toThrow(
      new RangeError(`A die needs a whole number of sides, got ${sides}`),
    )
  })
})

describe('the shared roller', () => {
  afterEach(() => vi.restoreAllMocks())

  it('draws 32-bit words from the cryptographic source, never from Math.random', () => {
    const random = vi.spyOn(Math, 'random').mockImplementation(() => {
      throw new Error('Math.random must not be used')
    })
    const source = vi.spyOn(globalThis.crypto, 'getRandomValues')
    // More dice than one pool holds, so the pool is refilled from the source at least once.
    const rolls = Math.ceil(POOL_WORDS / 100) + 1
    for (let i = 0; i < rolls; i++) {
      const { result } = rollExpression({ name: '', expression: '100d6', mode: 'normal' })
      expect(result.dice).toHaveLength(100)
      for (const die of result.dice) expect(die.value).toBeGreaterThanOrEqual(1)
    }
    expect(source).toHaveBeenCalled()
    for (const [words] of source.mock.calls) {
      expect(words).toBeInstanceOf(Uint32Array)
      expect(words).toHaveLength(POOL_WORDS)
    }
    expect(random).not.toHaveBeenCalled()
    expect(dieRoller.face(100)).toBeLessThanOrEqual(100)
  })
})

describe('pooledFill', () => {
  it('hands out every word of a block once, in order, and reads the next block when it is used up', () => {
    let block = 0
    const source = vi.fn((words) => {
      block += 1
      for (let i = 0; i < words.length; i++) words[i] = block * 100 + i
    })
    const fill = pooledFill(3, source)
    const buffer = new Uint32Array(1)
    const seen = Array.from({ length: 7 }, () => fill(buffer)[0])
    expect(seen).toEqual([100, 101, 102, 200, 201, 202, 300])
    expect(source).toHaveBeenCalledTimes(3)
  })

  it('feeds the rejection of the draw like any other fill', () => {
    // The d6 bound is 4,294,967,292: that word is thrown back and the next one, 5, gives 6.
    const fill = pooledFill(2, (words) => words.set([4294967292, 5]))
    expect(createDieRoller(fill).face(6)).toBe(6)
  })
})

describe('rolls of a repeated text', () => {
  it('give fresh results each time and leave the failure of a bad text intact for the next caller', () => {
    const action = { name: '', expression: '2d6+1', mode: 'normal' }
    const first = rollExpression(action, scripted(1, 2))
    const second = rollExpression(action, scripted(6, 6))
    expect(first.result.total).toBe(4)
    expect(second.result.total).toBe(13)
    expect(second.result.dice).not.toBe(first.result.dice)
    const failed = rollExpression({ name: '', expression: '2d7', mode: 'normal' })
    failed.code = 'changed by a caller'
    expect(rollExpression({ name: '', expression: '2d7', mode: 'normal' })).toEqual(notationFailure('unsupported_die'))
  })
})
