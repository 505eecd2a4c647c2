// Roll speed of our notation engine against @dice-roller/rpg-dice-roller, both drawing from the
// cryptographic source, in one Node process. Prints the median time per roll and the ratio.
// Run: node bench/engine.bench.js   (after npm ci in ui/)
import { rollExpression, createDieRoller } from '../ui/dice/notation.js'
import { cryptoBlocks } from '../ui/tests/cryptoBlocks.js'
import { DiceRoller, NumberGenerator } from '../ui/node_modules/@dice-roller/rpg-dice-roller/lib/esm/bundle.js'

const expressions = ['1d20', '4d6dl1', '2d20kh1', '100d6']
const SAMPLES = 41
const TARGET_MS = 40 // time per sample; the roll count per sample is calibrated to reach it

// The library's crypto engine reads crypto.getRandomValues in blocks; in an ES module its
// Node engine cannot load, so the browser one is the crypto engine here.
NumberGenerator.generator.engine = NumberGenerator.engines.browserCrypto
const library = new DiceRoller()

const ours = (expression) => {
  const action = { name: '', expression, mode: 'normal' }
  return () => {
    const outcome = rollExpression(action)
    if (!outcome.ok) throw new Error(outcome.message)
    return outcome.result.total
  }
}
const theirs = (expression) => () => library.roll(expression).total

// For comparison only: our engine fed from the source in blocks of 128 words, the way the
// library's crypto engine reads it. The page itself draws one word per die.
const blockRoller = createDieRoller(cryptoBlocks(128))
const oursBlocks = (expression) => {
  const action = { name: '', expression, mode: 'normal' }
  return () => rollExpression(action, blockRoller).result.total
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

function perRoll(fn) {
  let sink = 0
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

const us = (v) => `${v.toFixed(2)} µs`.padStart(12)

console.log(`Node ${process.version}; median of ${SAMPLES} samples of about ${TARGET_MS} ms each`)
const word = new Uint32Array(1)
const sourceCall = perRoll(() => globalThis.crypto.getRandomValues(word)[0])
console.log(`one crypto.getRandomValues call for one word: ${sourceCall.toFixed(2)} µs`)
console.log('ratio = rpg-dice-roller time / our time (above 1: ours is faster)')
console.log(
  `${'expression'.padEnd(10)} ${'ours'.padStart(12)} ${'rpg-dice-roller'.padStart(16)} ${'ratio'.padStart(7)}` +
    ` ${'ours, blocks'.padStart(13)} ${'ratio'.padStart(7)}`,
)
const ratio = (v) => `${v.toFixed(1)}x`.padStart(7)
for (const expression of expressions) {
  const a = perRoll(ours(expression))
  const b = perRoll(theirs(expression))
  const c = perRoll(oursBlocks(expression))
  console.log(`${expression.padEnd(10)} ${us(a)} ${us(b).padStart(16)} ${ratio(b / a)} ${us(c).padStart(13)} ${ratio(b / c)}`)
}
