// @vitest-environment node
import { describe, it, expect } from 'vitest'
import { createDieRoller, pooledFill, supportedFaces } from './notation.js'
import { chiSquareCritical, chiSquareTail, chiSquareStatistic } from '../../tests/chiSquare.js'

const DRAWS = 1_000_000
// The whole file fails for a fair draw less than once in a million runs: the budget is shared
// evenly by the face counts.
const FALSE_ALARM = 1e-6 / supportedFaces.length

// The real draw on the real cryptographic source, through the page's own pool. The pool is made
// larger here only so that a million draws per face count take a moment; every word still goes
// through the roller's own rejection and mapping.
const sourceBlocks = () => pooledFill(16384)

describe('chi-square helper', () => {
  it.each([
    [0.05, 1, 3.8415],
    [0.001, 10, 29.588],
    [0.01, 99, 134.642],
    [1e-6, 1, 23.928],
  ])('upper %s quantile with %i degrees of freedom is %s', (p, df, x) => {
    expect(chiSquareCritical(p, df)).toBeCloseTo(x, 2)
    expect(chiSquareTail(x, df)).toBeCloseTo(p, p < 1e-4 ? 8 : 4)
  })
})

describe('the die draw is fair', () => {
  it.each(supportedFaces)('d%i over a million draws', (sides) => {
    const roller = createDieRoller(sourceBlocks())
    const counts = new Array(sides).fill(0)
    for (let i = 0; i < DRAWS; i++) counts[roller.face(sides) - 1]++
    expect(counts.reduce((a, b) => a + b, 0)).toBe(DRAWS)
    const statistic = chiSquareStatistic(counts)
    const critical = chiSquareCritical(FALSE_ALARM, sides - 1)
    expect(statistic, `chi-square ${statistic.toFixed(2)} against ${critical.toFixed(2)}`).toBeLessThan(critical)
  })

  it('notices a draw that reduces raw bytes modulo n', () => {
    // "byte mod 6" gives faces 1 to 4 a 43/256 chance and faces 5 and 6 42/256. Two million
    // such draws land far beyond the threshold, which shows it is generous, yet not blind.
    const words = sourceBlocks()
    const buffer = new Uint32Array(1)
    const counts = new Array(6).fill(0)
    for (let i = 0; i < DRAWS * 2; i++) {
      words(buffer)
      counts[(buffer[0] & 0xff) % 6]++
    }
    expect(chiSquareStatistic(counts)).toBeGreaterThan(chiSquareCritical(FALSE_ALARM, 5))
  })
})
