import { describe, it, expect, beforeEach } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import { watch } from 'vue'
import { useRollsStore } from '../stores/rolls.js'
import {
  performRoll, resultTitle, dieState, chatText, spokenResult,
  favoriteAction, rerollAction, followUpKind, rollFollowUp, dieAction, builderAction,
} from './index.js'
import { rollExpression } from '../dice/notation.js'

function scripted(...faces) {
  const queue = [...faces]
  return {
    face() {
      if (!queue.length) throw new Error('the test gave too few dice')
      return queue.shift()
    },
  }
}

const roll = (expression, faces, { name = '', mode = 'normal' } = {}) =>
  rollExpression({ name, expression, mode }, scripted(...faces)).result

describe('chatText', () => {
  const cases = [
    ['a favourite in advantage mode', roll('1d20+5', [18, 12], { name: 'Stealth', mode: 'advantage' }),
      'Stealth (1d20+5, Advantage): 23  [18, 12 dropped] + 5'],
    ['an unnamed roll', roll('2d6+3', [4, 3]), '2d6+3: 10  [4, 3] + 3'],
    ['a subtracted die', roll('1d20-1d4', [15, 3]), '1d20-1d4: 12  [15, -3]'],
    ['a dropped die', roll('4d6dl1', [5, 4, 1, 4]), '4d6dl1: 13  [5, 4, 1 dropped, 4]'],
    ['a negative modifier', roll('2d6-3', [1, 1]), '2d6-3: -1  [1, 1] - 3'],
    ['no dice', roll('5', []), '5: 5'],
    ['a negative number alone', roll('-3', []), '-3: -3'],
    ['numbers only', roll('5+2', []), '5+2: 7'],
    ['a label equal to the expression', roll('2d6+3', [1, 2], { name: '  2d6+3 ' }), '2d6+3: 6  [1, 2] + 3'],
    ['a label equal to the display form', roll('2d6+3', [1, 2], { name: '2d6 + 3' }), '2d6+3: 6  [1, 2] + 3'],
    ['a blank label', roll('1d20', [7], { name: '   ' }), '1d20: 7  [7]'],
    ['an unnamed roll with a mode', roll('1d20', [3, 9], { mode: 'disadvantage' }), '1d20 (Disadvantage): 3  [3, 9 dropped]'],
    ['a named roll with a mode', roll('d20', [2, 2], { name: ' Luck ', mode: 'disadvantage' }),
      'Luck (1d20, Disadvantage): 2  [2, 2 dropped]'],
  ]
  it.each(cases)('%s', (_, result, text) => {
    expect(chatText(result)).toBe(text)
  })
})

describe('spokenResult', () => {
  const cases = [
    ['a favourite in advantage mode', roll('1d20+5', [18, 12], { name: 'Stealth', mode: 'advantage' }),
      'Stealth, Advantage: 23. 18, 12 dropped. Modifier plus 5.'],
    ['an unnamed roll', roll('2d6+3', [4, 3]), '2d6 + 3: 10. 4, 3. Modifier plus 3.'],
    ['twelve dice', roll('12d6', [6, 6, 6, 6, 1, 1, 1, 1, 4, 3, 3, 3]), '12d6: 41. 12 dice.'],
    ['eleven dice', roll('11d4', Array(11).fill(2)), '11d4: 22. 11 dice.'],
    ['exactly ten dice', roll('10d4', [1, 2, 3, 4, 1, 2, 3, 4, 1, 2]), '10d4: 23. 1, 2, 3, 4, 1, 2, 3, 4, 1, 2.'],
    ['a negative total', roll('-1d4', [2]), '-1d4: minus 2. 2 subtracted.'],
    ['a negative modifier', roll('1d8-2', [5]), '1d8 - 2: 3. 5. Modifier minus 2.'],
    ['no dice', roll('-3+1', []), '-3 + 1: minus 2.'],
    ['a dropped and a subtracted die', roll('2d6kh1-1d4', [1, 5, 4]), '2d6kh1 - 1d4: 1. 1 dropped, 5, 4 subtracted.'],
  ]
  it.each(cases)('%s', (_, result, text) => {
    expect(spokenResult(result)).toBe(text)
  })
})

describe('resultTitle and dieState', () => {
  it('uses the name, or the display form for an unnamed roll', () => {
    expect(resultTitle(roll('2d6+3', [1, 1], { name: 'Sneak' }))).toBe('Sneak')
    expect(resultTitle(roll('2d6+3', [1, 1]))).toBe('2d6 + 3')
  })
  it.each([
    [{ kept: true, sign: 1 }, 'kept'],
    [{ kept: true, sign: -1 }, 'subtracted'],
    [{ kept: false, sign: 1 }, 'dropped'],
    [{ kept: false, sign: -1 }, 'dropped'],
  ])('%j is %s', (die, word) => {
    expect(dieState(die)).toBe(word)
  })
})

describe('performRoll', () => {
  let rolls
  beforeEach(() => {
    setActivePinia(createPinia())
    rolls = useRollsStore()
  })

  it('records the result, then counts it', async () => {
    const seen = []
    watch(() => rolls.rollCount, (count) => seen.push([count, rolls.last && rolls.last.total]), { flush: 'sync' })
    const action = dieAction(20)
    const outcome = await performRoll(action, scripted(17))
    expect(outcome).toEqual({ kind: 'rolled', result: rolls.last })
    expect(rolls.last.action).toBe(action)
    expect(seen).toEqual([[1, 17]])
    expect(rolls.rollsInProgress).toBe(0)
  })

  it.each([
    ['a refused expression', { name: '', expression: '2d7', mode: 'normal' }, 'unsupported_die'],
    ['a mode that does not apply', { name: '', expression: '2d20', mode: 'advantage' }, 'mode_not_allowed'],
    ['an empty builder text', builderAction('  x ', '   ', 'normal'), 'empty'],
  ])('%s changes nothing', async (_, action, code) => {
    await performRoll(dieAction(6), scripted(4))
    const before = rolls.last
    rolls.rollsInProgress = 2 // other rolls under way
    const outcome = await performRoll(action, scripted())
    expect(outcome.kind).toBe('invalid')
    expect(outcome.failure.code).toBe(code)
    expect(rolls.last).toBe(before)
    expect(rolls.rollCount).toBe(1)
    expect(rolls.rollsInProgress).toBe(2)
  })

  it('counts the roll in progress while it runs and gives it back when the roller fails', async () => {
    let during
    const roller = {
      face() {
        during = rolls.rollsInProgress
        throw new Error('no randomness')
      },
    }
    await expect(performRoll(dieAction(6), roller)).rejects.toThrow('no randomness')
    expect(during).toBe(1)
    expect(rolls.rollsInProgress).toBe(0)
    expect(rolls.rolling).toBe(false)
    expect(rolls.rollCount).toBe(0)
  })
})

describe('follow-up damage', () => {
  const longsword = { id: 'f', name: 'Longsword', expression: '1d20+5', mode: 'normal', damage: '1d8+3', critical: '2d8+3' }
  let rolls
  beforeEach(() => {
    setActivePinia(createPinia())
    rolls = useRollsStore()
  })

  it.each([
    ['a natural 20 with a critical text', longsword, [20], 'critical', 'Longsword critical damage', '2d8+3'],
    ['an ordinary hit', longsword, [19], 'normal', 'Longsword damage', '1d8+3'],
    ['a natural 20 without a critical text', { ...longsword, critical: undefined }, [20], 'normal', 'Longsword damage', '1d8+3'],
  ])('%s', async (_, favorite, faces, kind, name, expression) => {
    await performRoll(favoriteAction(favorite), scripted(...faces))
    expect(followUpKind(rolls.last)).toBe(kind)
    const outcome = await rollFollowUp(kind, scripted(3, 3))
    expect(outcome.result.action).toEqual({ name, expression, mode: 'normal' })
  })

  it('offers none without a damage text, while the result is hidden, or after a damage roll', async () => {
    await performRoll(favoriteAction({ ...longsword, damage: undefined }), scripted(20))
    expect(followUpKind(rolls.last)).toBe(null)
    await performRoll(favoriteAction(longsword), scripted(20))
    expect(followUpKind(rolls.last, { resultHidden: true })).toBe(null)
    await rollFollowUp('critical', scripted(1, 1))
    expect(followUpKind(rolls.last)).toBe(null)
  })

  it('a reroll keeps the follow-ups', async () => {
    await performRoll(favoriteAction(longsword, 'advantage'), scripted(3, 4))
    await performRoll(rerollAction(rolls.last), scripted(20, 2))
    expect(rolls.last.action).toEqual({ name: 'Longsword', expression: '1d20+5', mode: 'advantage', damage: '1d8+3', critical: '2d8+3' })
    expect(followUpKind(rolls.last)).toBe('critical')
  })

  it('refuses to start while a roll is in progress or with nothing to roll', async () => {
    expect(await rollFollowUp('normal', scripted())).toBe(null)
    await performRoll(favoriteAction(longsword), scripted(5))
    rolls.rollStarted()
    expect(await rollFollowUp('normal', scripted())).toBe(null)
    rolls.rollEnded()
    expect(await rollFollowUp(null, scripted())).toBe(null)
    expect(rolls.rollCount).toBe(1)
  })
})
