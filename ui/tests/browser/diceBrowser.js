// Serves the dice fixture page from a local Vite server and opens it in Debian's Chromium, or in
// WebKitGTK's MiniBrowser through WebKitWebDriver (needs an X display, e.g. under xvfb-run).
// Shared by the dice browser cases and the 3D benchmark.
import { chromium } from 'playwright-core'
import { openWebKit } from './webkitDriver.js'
import { serveUi } from './trayImageShared.js'

// The Vite server alone; fixtureUrl is the dice fixture page on it.
export async function serveDiceFixture() {
  const served = await serveUi({ optimizeDeps: { include: ['@3d-dice/dice-box-threejs'] } })
  const base = `${served.base}dice-fixture/`
  return { fixtureUrl: base + 'index.html', controllerUrl: base + 'controller.html', close: served.close }
}

// page: 'fixture' (the renderer alone, window.diceFixture) or 'controller' (a roll's whole road,
// window.controllerFixture).
export async function openDiceFixture({ viewport = { width: 420, height: 400 }, browserArgs = [], page: which = 'fixture' } = {}) {
  const server = await serveDiceFixture()
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs }).catch(async (error) => {
    await server.close()
    throw error
  })
  const close = async () => {
    await browser.close()
    await server.close()
  }
  const page = await browser.newPage({ viewport })
  const problems = []
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`))
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`)
  })
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`)
  })
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`))
  const global = which === 'controller' ? 'controllerFixture' : 'diceFixture'
  try {
    await page.goto(which === 'controller' ? server.controllerUrl : server.fixtureUrl)
    await page.waitForFunction((name) => window[name] !== undefined, global)
  } catch (error) {
    // What was opened is closed again, or the suite's process would never end.
    await close()
    throw new Error(`${error.message} (${problems.join('; ') || 'no problem reported'})`, { cause: error })
  }
  return {
    page,
    problems,
    call: (name, ...args) => page.evaluate(([g, n, a]) => window[g][n](...a), [global, name, args]),
    close,
  }
}

// The same fixture in WebKitGTK, the program's own web view. A throw's script may run for a
// minute; each request waits a little longer than that.
export async function openDiceFixtureInWebKit() {
  const server = await serveDiceFixture()
  let webkit = null
  const close = async () => {
    await webkit?.close()
    await server.close()
  }
  try {
    webkit = await openWebKit({ requestTimeout: 90_000 })
    await webkit.timeouts({ script: 60000 })
    await webkit.goto(server.fixtureUrl)
    // The driver may hand back the page before its module scripts have run.
    await webkit.until('return window.diceFixture !== undefined', 'the dice fixture page', 30_000)
  } catch (error) {
    await close()
    throw error
  }
  const call = async (name, ...args) => {
    const outcome = JSON.parse(
      await webkit.asyncScript(
        'const done = arguments[arguments.length - 1];' +
          'Promise.resolve().then(() => window.diceFixture[arguments[0]](...arguments[1]))' +
          // Sent back as JSON text: the driver cannot hand over some nested results.
          '.then((value) => done(JSON.stringify({ value: value === undefined ? null : value })),' +
          ' (error) => done(JSON.stringify({ error: String(error) })))',
        name,
        args,
      ),
    )
    if (outcome.error) throw new Error(outcome.error)
    return outcome.value
  }
  return { call, close, lost: (error) => webkit.lost(error) }
}
