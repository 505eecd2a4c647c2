// The measurement shared by the engine benchmarks: our notation engine against
// @dice-roller/rpg-dice-roller, both drawing from crypto.getRandomValues. Runs in Node and in a
// web view alike; answers figures in microseconds per roll (medians).
import { rollExpression, createDieRoller, POOL_WORDS } from '../ui/src/dice/notation.js'
import { DiceRoller, NumberGenerator } from '../ui/node_modules/@dice-roller/rpg-dice-roller/lib/esm/bundle.js'

export const expressions = ['1d20', '4d6dl1', '2d20kh1', '100d6']
export const SAMPLES = 41
export const TARGET_RATIO = 10
export const TARGET_MS = 40 // time per sample; the roll count per sample is calibrated to reach it

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

function perRoll(fn) {
  let sink = 0
  // Warm up first: a library's first call may set itself up for milliseconds, which would
  // spoil the calibration below (web views also round their clock to whole milliseconds).
  const warm = performance.now()
  while (performance.now() - warm < 100) sink += fn()
  let count = 1
  for (;;) {
    const start = performance.now()
    for (let i = 0; i < count; i++) sink += fn()
    if (performance.now() - start >= TARGET_MS / 4) break
    count *= 2
  }
  count *= 4
  const samples = []
  for (let s = 0; s < SAMPLES; s++) {
    const start = performance.now()
    for (let i = 0; i < count; i++) sink += fn()
    samples.push(((performance.now() - start) * 1000) / count)
  }
  if (Number.isNaN(sink)) throw new Error('unreachable')
  return median(samples)
}

export function measure() {
  // The library's crypto engine reads crypto.getRandomValues in blocks of 128 words. (Its Node
  // engine cannot load inside an ES module, so the browser one is the crypto engine everywhere.)
  NumberGenerator.generator.engine = NumberGenerator.engines.browserCrypto
  const library = new DiceRoller()
  // For comparison only: our engine reading the source one word per die, without the page's pool.
  const unpooled = createDieRoller((word) => globalThis.crypto.getRandomValues(word))

  const ours = (expression, roller) => {
    const action = { name: '', expression, mode: 'normal' }
    return () => {
      const outcome = rollExpression(action, roller)
      if (!outcome.ok) throw new Error(outcome.message)
      return outcome.result.total
    }
  }
  const word = new Uint32Array(1)
  return {
    sourceCall: perRoll(() => globalThis.crypto.getRandomValues(word)[0]),
    rows: expressions.map((expression) => ({
      expression,
      ours: perRoll(ours(expression)),
      library: perRoll(() => library.roll(expression).total),
      oursUnpooled: perRoll(ours(expression, unpooled)),
    })),
  }
}

export function report(where, figures) {
  const us = (v) => `${v.toFixed(2)} µs`
  const ratio = (v) => `${v.toFixed(1)}x`
  const lines = [
    `${where}; median of ${SAMPLES} samples of about ${TARGET_MS} ms each`,
    `one crypto.getRandomValues call for one word: ${us(figures.sourceCall)}`,
    `ratio = rpg-dice-roller time / our time (above 1: ours is faster; target ${TARGET_RATIO}x)`,
    `ours: the page's roller, words read from the source ${POOL_WORDS} at a time; unpooled: one word per call`,
    `${'expression'.padEnd(10)} ${'ours'.padStart(12)} ${'rpg-dice-roller'.padStart(16)} ${'ratio'.padStart(7)}` +
      ` ${'ours, unpooled'.padStart(15)} ${'ratio'.padStart(7)}`,
  ]
  for (const r of figures.rows) {
    lines.push(
      `${r.expression.padEnd(10)} ${us(r.ours).padStart(12)} ${us(r.library).padStart(16)} ${ratio(r.library / r.ours).padStart(7)}` +
        ` ${us(r.oursUnpooled).padStart(15)} ${ratio(r.library / r.oursUnpooled).padStart(7)}`,
    )
  }
  return lines.join('\n')
}
