import { openDiceFixtureInWebKit } from './diceBrowser.js'
const die = (faces, value, kept = true, sign = 1) => ({ faces, value, kept, sign })
const throwsOfEveryType = [
  [die(2, 2), die(3, 3), die(4, 4), die(6, 6), die(8, 8), die(10, 10), die(12, 12), die(20, 20), die(100, 100)],
  [die(2, 1), die(3, 1), die(4, 1), die(6, 1), die(8, 1), die(10, 1), die(12, 1), die(20, 1), die(100, 1)],
  [die(2, 1), die(3, 2), die(4, 3), die(6, 4), die(8, 5), die(10, 6), die(12, 7), die(20, 13), die(100, 47)],
  [die(4, 2), die(4, 3), die(100, 40), die(100, 90)],
]
const rounds = Number(process.argv[2] || 1)
const f = await openDiceFixtureInWebKit()
await f.call('start')
let bad = 0
for (let round = 0; round < rounds; round++)
for (const [i, dice] of throwsOfEveryType.entries()) {
  const t0 = Date.now()
  const o = await f.call('throwDice', dice, i + 1 + round * 10)
  const landed = o.landed.map((l) => l.value)
  if (JSON.stringify(landed) !== JSON.stringify(o.forced)) { bad++; console.log('MISMATCH', i + 1 + round * 10, JSON.stringify(landed), JSON.stringify(o.forced), JSON.stringify(o.landed.map(l => Math.round(l.tilt)))) }
  console.log('throw', i + 1 + round * 10, Date.now() - t0, 'ms', 'fps', o.movingFps && o.movingFps.toFixed(1))
}
console.log('bad', bad, 'problems', JSON.stringify(await f.call('problems')))
await f.close()
