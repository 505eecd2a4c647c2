// Serves the dice fixture page from a local Vite server and opens it in Debian's Chromium, or in
// WebKitGTK's MiniBrowser through WebKitWebDriver (needs an X display, e.g. under xvfb-run).
// Shared by the dice browser cases and the 3D benchmark.
import { createServer } from 'vite'
import { chromium } from 'playwright-core'
import { spawn } from 'node:child_process'
import { createServer as createNetServer } from 'node:net'
import { fileURLToPath } from 'node:url'

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'

const uiRoot = fileURLToPath(new URL('../../', import.meta.url))

// The Vite server alone; fixtureUrl is the dice fixture page on it.
export async function serveDiceFixture() {
  const server = await createServer({
    root: uiRoot,
    configFile: fileURLToPath(new URL('../../vite.config.js', import.meta.url)),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
    optimizeDeps: { include: ['@3d-dice/dice-box-threejs'] },
  })
  await server.listen()
  const { port } = server.httpServer.address()
  const base = `http://127.0.0.1:${port}/tests/browser/dice-fixture/`
  return { fixtureUrl: base + 'index.html', controllerUrl: base + 'controller.html', close: () => server.close() }
}

// page: 'fixture' (the renderer alone, window.diceFixture) or 'controller' (a roll's whole road,
// window.controllerFixture).
export async function openDiceFixture({ viewport = { width: 420, height: 400 }, browserArgs = [], page: which = 'fixture' } = {}) {
  const server = await serveDiceFixture()
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs })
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
  await page.goto(which === 'controller' ? server.controllerUrl : server.fixtureUrl)
  await page.waitForFunction((name) => window[name] !== undefined, global)
  return {
    page,
    problems,
    call: (name, ...args) => page.evaluate(([g, n, a]) => window[g][n](...a), [global, name, args]),
    async close() {
      await browser.close()
      await server.close()
    },
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createNetServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

// The same fixture in WebKitGTK, the program's own web view. Every driver request has a time limit:
// the driver hangs rather than failing when the browser goes away.
export async function openDiceFixtureInWebKit() {
  const server = await serveDiceFixture()
  const port = await freePort()
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' })
  const base = `http://127.0.0.1:${port}`
  const request = async (method, path, body, seconds = 60) => {
    const response = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(seconds * 1000),
    })
    const answer = await response.json()
    if (answer.value && answer.value.error) throw new Error(`${answer.value.error}: ${answer.value.message}`)
    return answer.value
  }
  let session = null
  const close = async () => {
    if (session) await request('DELETE', `/session/${session}`, undefined, 10).catch(() => {})
    driver.kill()
    await server.close()
  }
  try {
    for (let attempt = 0; ; attempt += 1) {
      try {
        await request('GET', '/status', undefined, 2)
        break
      } catch (error) {
        if (attempt > 50) throw error
        await new Promise((resolve) => setTimeout(resolve, 100))
      }
    }
    const created = await request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
    })
    session = created.sessionId
    await request('POST', `/session/${session}/timeouts`, { script: 60000 })
    await request('POST', `/session/${session}/url`, { url: server.fixtureUrl })
  } catch (error) {
    await close()
    throw error
  }
  const call = async (name, ...args) => {
    const outcome = await request('POST', `/session/${session}/execute/async`, {
      script:
        'const done = arguments[arguments.length - 1];' +
        'Promise.resolve().then(() => window.diceFixture[arguments[0]](...arguments[1]))' +
        // Sent back as JSON text: the driver cannot hand over some nested results.
        '.then((value) => done(JSON.stringify({ value: value === undefined ? null : value })),' +
        ' (error) => done(JSON.stringify({ error: String(error) })))',
      args: [name, args],
    }, 90).then(JSON.parse)
    if (outcome.error) throw new Error(outcome.error)
    return outcome.value
  }
  return { call, close }
}
