// The same tray image checks in WebKitGTK (Debian's MiniBrowser driven by WebKitWebDriver),
// the engine the program itself shows its page in.
// Run: xvfb-run -a node --test tests/browser/trayImageWebKit.test.js   (from ui/)
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { createServer } from 'node:net'
import { checkUpright, otherFormats, serveFixturePage, unreadable, uprightCases } from './trayImageShared.js'

const driverPath = '/usr/bin/WebKitWebDriver'
const browserPath = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
const missing = [driverPath, browserPath].filter((p) => !existsSync(p))
if (!process.env.DISPLAY) missing.push('an X display (run under xvfb-run)')
const skip = missing.length ? `needs ${missing.join(', ')}` : false

let served
let driver
let endpoint
let session

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

// Every request has a time limit: the driver hangs rather than failing when the browser is gone.
async function webdriver(method, path, body) {
  const response = await fetch(endpoint + path, {
    method,
    signal: AbortSignal.timeout(60_000),
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const answer = await response.json()
  if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.message ?? response.status}`)
  return answer.value
}

async function waitForDriver() {
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      if ((await webdriver('GET', '/status')).ready) return
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  throw new Error('WebKitWebDriver did not start')
}

before(async () => {
  if (skip) return
  served = await serveFixturePage()
  const port = await freePort()
  endpoint = `http://127.0.0.1:${port}`
  driver = spawn(driverPath, [`--port=${port}`], { stdio: 'ignore' })
  await waitForDriver()
  const created = await webdriver('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browserPath, args: ['--automation'] } } },
  })
  session = created.sessionId
  await webdriver('POST', `/session/${session}/url`, { url: served.url })
  for (let attempt = 0; attempt < 100; attempt++) {
    const ready = await webdriver('POST', `/session/${session}/execute/sync`, {
      script: 'return window.trayImageFixture !== undefined',
      args: [],
    })
    if (ready) return
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  throw new Error('the fixture page did not load')
})

after(async () => {
  if (session) await webdriver('DELETE', `/session/${session}`).catch(() => {})
  driver?.kill()
  await served?.close()
})

const prepare = (name, type) =>
  webdriver('POST', `/session/${session}/execute/async`, {
    script:
      'const done = arguments[arguments.length - 1];' +
      'window.trayImageFixture.prepare(arguments[0], arguments[1]).then(done, (e) => done({ ok: false, message: String(e) }))',
    args: [name, type],
  })

for (const upright of uprightCases) {
  const [name, type, width, height] = upright
  test(`WebKitGTK: ${name} becomes an upright ${width} × ${height} JPEG`, { skip }, async () => {
    checkUpright(assert, await prepare(name, type), upright)
  })
}

test('WebKitGTK: other formats are re-encoded as JPEG at their own size', { skip }, async () => {
  for (const [name, type, size] of otherFormats) {
    const result = await prepare(name, type)
    assert.equal(result.ok, true, `${name}: ${result.message}`)
    assert.deepEqual([result.width, result.height, result.jpeg], [...size, true], name)
  }
})

test('WebKitGTK: a HEIC photo it cannot decode is refused as unreadable', { skip }, async () => {
  assert.deepEqual(await prepare('photo-700x500.heic', 'image/heic'), unreadable)
})
