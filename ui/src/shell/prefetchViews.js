// Fetches the other views once the page has time to spare, so the first open of each is as quick
// as the next: one idle callback, or where there are none a one-off timer that lets the start's own
// work go first. Nothing repeats; a failed fetch is left to the view's first open.
import { loadViews } from './viewTable.js'

export const prefetchTimes = Object.freeze({ idleTimeoutMs: 2000, fallbackDelayMs: 500 })

export function prefetchViews({ load = loadViews, global = globalThis } = {}) {
  const run = () => {
    load().catch(() => {})
  }
  if (typeof global.requestIdleCallback === 'function') {
    global.requestIdleCallback(run, { timeout: prefetchTimes.idleTimeoutMs })
  } else {
    global.setTimeout(run, prefetchTimes.fallbackDelayMs)
  }
}
