#!/usr/bin/env node
// 3D dice figures: for throws of 1, 5 and 20 dice, the main-thread block of the library's
// synchronous pre-simulation, the time until the dice rest (the reveal waits for that, at most
// 3000 ms) and the frames per second while they move. Headless Chromium by default (SwiftShader
// WebGL); --webkit runs the program's own web view, WebKitGTK (Mesa llvmpipe), under an X display.
//   node bench/dice3d.bench.js [repetitions]                       (after npm ci in ui/)
//   xvfb-run -a -s '-screen 0 1280x800x24' node bench/dice3d.bench.js 5 --webkit
import { openDiceFixture, openDiceFixtureInWebKit } from '../ui/tests/browser/diceBrowser.js'

const webkit = process.argv.includes('--webkit')
const repetitions = Math.max(1, Number(process.argv.slice(2).find((a) => /^\d+$/.test(a))) || 5)
const counts = [1, 5, 20]
// The tray of each throw's size tier: the popover width less the panel's side padding.
const trays = { 1: [384, 133], 5: [532, 172], 20: [690, 220] }
const faces = [4, 6, 8, 10, 12, 20]

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}
const fmt = (v, digits = 0) => (v === null || Number.isNaN(v) ? 'n/a' : v.toFixed(digits))

function diceOf(count, roll) {
  return Array.from({ length: count }, (_, i) => {
    const f = faces[(i + roll) % faces.length]
    return { faces: f, value: ((i * 7 + roll) % f) + 1, kept: true, sign: 1 }
  })
}

const fixture = webkit ? await openDiceFixtureInWebKit() : await openDiceFixture()
try {
  const renderer = await fixture.call('webglRenderer')
  await fixture.call('start')
  // The first throw compiles the shaders and warms the script engine: shown, not counted.
  const first = await fixture.call('throwDice', diceOf(9, 0), 1000)
  console.log(`${webkit ? 'WebKitGTK' : 'Chromium'}, WebGL: ${renderer}; ${repetitions} throws each`)
  console.log(`first throw of the page (9 dice): block ${fmt(first.blockMs)} ms, rest ${fmt(first.restMs)} ms`)
  console.log('dice  tray px    block ms (median / max)  rest ms (median / max)  fps moving (median / min)  landed right')
  let roll = 1
  for (const count of counts) {
    const [width, height] = trays[count]
    await fixture.call('setTraySize', width, height)
    const runs = []
    for (let i = 0; i < repetitions; i += 1) {
      runs.push(await fixture.call('throwDice', diceOf(count, roll), roll))
      roll += 1
    }
    const block = runs.map((r) => r.blockMs)
    const rest = runs.map((r) => r.restMs ?? r.completeMs)
    const fps = runs.map((r) => r.movingFps).filter((v) => v !== null)
    const right = runs.filter((r) => r.landed.every((l, i) => l.value === r.forced[i])).length
    console.log(
      `${String(count).padStart(4)}  ${`${width}x${height}`.padEnd(9)}${fmt(median(block)).padStart(8)} / ${fmt(Math.max(...block)).padEnd(14)}` +
        `${fmt(median(rest)).padStart(7)} / ${fmt(Math.max(...rest)).padEnd(14)}` +
        `${fmt(median(fps), 1).padStart(7)} / ${fmt(Math.min(...fps), 1).padEnd(16)}${right}/${runs.length}`,
    )
  }
  const problems = await fixture.call('problems')
  if (problems.length) console.log('page problems:', problems)
} finally {
  await fixture.close()
}
