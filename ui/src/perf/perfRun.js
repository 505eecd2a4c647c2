// The built-in roll-latency benchmark: rolls 1d20 and 100d6 through the
// ordinary roll action, times each roll until it is on screen, and sends one
// report to the native half, which prints it and ends the program.
import { nextTick } from 'vue'

export const warmupRuns = 5
export const measuredRuns = 200
export const maxReportLength = 200

// The element at position max(ceil(p / 100 * length), 1) - 1 of an ascending list.
export function percentileOf(sorted, p) {
  const rank = Math.max(Math.ceil((p / 100) * sorted.length), 1)
  return sorted[rank - 1]
}

// Tenths, halves going up.
function roundToTenth(value) {
  return Math.floor(value * 10 + 0.5) / 10
}

export function roundSample(sample) {
  return { ...sample, p50: roundToTenth(sample.p50), p95: roundToTenth(sample.p95), max: roundToTenth(sample.max) }
}

const controlRun = /\p{Cc}+/gu

export function failureReport(thrown) {
  let message = thrown instanceof Error ? thrown.message : String(thrown)
  message = message.replace(controlRun, ' ')
  if (message.trim() === '') message = 'unknown error'
  // Cut by code points so a character is never split.
  return Array.from(`failed: ${message}`).slice(0, maxReportLength).join('')
}

const highResolutionClock = () => performance.now()

export async function measureRolls(expression, runs, roll, wait, clock = highResolutionClock) {
  const times = []
  for (let run = 0; run < runs; run += 1) {
    const started = clock()
    await roll(expression)
    await wait()
    times.push(clock() - started)
  }
  times.sort((a, b) => a - b)
  return {
    expression,
    runs,
    p50: percentileOf(times, 50),
    p95: percentileOf(times, 95),
    max: times[times.length - 1],
  }
}

export function nextAnimationFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()))
}

// After the page's next render and two animation frames the result is drawn.
export async function waitForRender() {
  await nextTick()
  await nextAnimationFrame()
  await nextAnimationFrame()
}

export function makeRollForMeasurement(performRoll) {
  return async function rollForMeasurement(expression) {
    const outcome = await performRoll({ name: '', expression, mode: 'normal' })
    if (outcome.kind !== 'rolled') throw new Error(`${expression} was not rolled (${outcome.kind})`)
  }
}

// Runs the whole benchmark and sends its report; a refused report rejects.
export async function runPerfReport({ performRoll, sendPerfReport, wait = waitForRender, clock }) {
  const rollForMeasurement = makeRollForMeasurement(performRoll)
  let report
  try {
    await measureRolls('1d20', warmupRuns, rollForMeasurement, wait, clock)
    const first = await measureRolls('1d20', measuredRuns, rollForMeasurement, wait, clock)
    const second = await measureRolls('100d6', measuredRuns, rollForMeasurement, wait, clock)
    report = JSON.stringify([roundSample(first), roundSample(second)])
  } catch (thrown) {
    report = failureReport(thrown)
  }
  await sendPerfReport(report)
}
