import { describe, expect, it } from 'vitest'
import { failureReport, measureRolls, percentileOf, roundSample, runPerfReport } from './perfRun.js'

// A clock that advances by the next scripted step each time it is read twice.
function scriptedClock(durations) {
  let now = 0
  let reads = 0
  let index = 0
  return () => {
    reads += 1
    if (reads % 2 === 0) now += durations[index++]
    return now
  }
}

const instant = async () => {}

describe('measureRolls', () => {
  it('reports nearest-rank percentiles and the maximum', async () => {
    const durations = Array.from({ length: 200 }, (_, i) => 200 - i) // shuffled order does not matter
    const sample = await measureRolls('1d20', 200, instant, instant, scriptedClock(durations))
    expect(sample).toEqual({ expression: '1d20', runs: 200, p50: 100, p95: 190, max: 200 })
  })

  it('takes the 3rd and 5th of five runs', async () => {
    const sample = await measureRolls('1d20', 5, instant, instant, scriptedClock([5, 1, 4, 2, 3]))
    expect([sample.p50, sample.p95]).toEqual([3, 5])
    expect(percentileOf([7], 95)).toBe(7)
  })

  it('runs strictly one after the other: roll, then wait', async () => {
    const events = []
    const roll = async (e) => { events.push(`roll ${e}`) }
    const wait = async () => { events.push('wait') }
    await measureRolls('100d6', 2, roll, wait, scriptedClock([1, 1]))
    expect(events).toEqual(['roll 100d6', 'wait', 'roll 100d6', 'wait'])
  })
})

describe('report texts', () => {
  it.each([
    [2.25, 2.3],
    [2.24, 2.2],
    [0.05, 0.1],
    [190, 190],
  ])('rounds %s to %s', (value, rounded) => {
    expect(roundSample({ expression: 'x', runs: 1, p50: value, p95: value, max: value }).p50).toBe(rounded)
  })

  it.each([
    [new Error('line\nbreak'), 'failed: line break'],
    [new Error('a\u0000\u0001\u009fb'), 'failed: a b'],
    ['plain text', 'failed: plain text'],
    [new Error(' \n\t'), 'failed: unknown error'],
    [undefined, 'failed: undefined'],
  ])('failureReport(%o)', (thrown, text) => {
    expect(failureReport(thrown)).toBe(text)
  })

  it('cuts a long failure to 200 code points without splitting a character', () => {
    const report = failureReport(new Error('🎲'.repeat(300)))
    expect(Array.from(report)).toHaveLength(200)
    expect(report.endsWith('🎲')).toBe(true)
  })
})

describe('runPerfReport', () => {
  it('sends both samples in order as compact JSON', async () => {
    const rolled = []
    const sent = []
    await runPerfReport({
      performRoll: async (action) => { rolled.push(action); return { kind: 'rolled' } },
      sendPerfReport: async (report) => { sent.push(report) },
      wait: instant,
      clock: () => 0,
    })
    expect(rolled).toHaveLength(405)
    expect(rolled[0]).toEqual({ name: '', expression: '1d20', mode: 'normal' })
    expect(rolled[404].expression).toBe('100d6')
    expect(sent).toEqual([
      '[{"expression":"1d20","runs":200,"p50":0,"p95":0,"max":0},{"expression":"100d6","runs":200,"p50":0,"p95":0,"max":0}]',
    ])
  })

  it('reports a roll that did not come out as a failure, and passes a refusal on', async () => {
    const sent = []
    const run = runPerfReport({
      performRoll: async () => ({ kind: 'invalid' }),
      sendPerfReport: async (report) => { sent.push(report); throw 'the performance report is not in the documented format' },
      wait: instant,
    })
    await expect(run).rejects.toBe('the performance report is not in the documented format')
    expect(sent).toEqual(['failed: 1d20 was not rolled (invalid)'])
  })
})
