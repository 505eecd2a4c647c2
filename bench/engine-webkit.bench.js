// The engine benchmark inside WebKitGTK (Debian's MiniBrowser driven by WebKitWebDriver), where
// the page really runs: the cryptographic source costs there what it costs the program.
// Run: xvfb-run -a node bench/engine-webkit.bench.js   (after npm ci in ui/)
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { createServer } from 'node:net'
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'
import { createRequire } from 'node:module'
import { report } from './engineCompare.js'

const here = dirname(fileURLToPath(import.meta.url))
const driverPath = '/usr/bin/WebKitWebDriver'
const browserPath = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
for (const path of [driverPath, browserPath]) {
  if (!existsSync(path)) throw new Error(`needs ${path}`)
}
if (!process.env.DISPLAY) throw new Error('needs an X display (run under xvfb-run -a)')

// The measurement bundled into one classic script, built with the page's own Vite.
const { build } = await import(createRequire(join(here, '..', 'ui', 'package.json')).resolve('vite'))
const bundled = await build({
  configFile: false,
  logLevel: 'warn',
  build: {
    write: false,
    minify: false,
    lib: { entry: join(here, 'engineCompare.js'), formats: ['iife'], name: 'engineCompare', fileName: 'engineCompare' },
  },
})
const script = (Array.isArray(bundled) ? bundled[0] : bundled).output[0].code

const port = await new Promise((resolve, reject) => {
  const probe = createServer()
  probe.once('error', reject)
  probe.listen(0, '127.0.0.1', () => {
    const { port: p } = probe.address()
    probe.close(() => resolve(p))
  })
})
const driver = spawn(driverPath, [`--port=${port}`], { stdio: 'ignore' })
const endpoint = `http://127.0.0.1:${port}`

async function webdriver(method, path, body) {
  const response = await fetch(endpoint + path, {
    method,
    signal: AbortSignal.timeout(300_000),
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const answer = await response.json()
  if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.message ?? response.status}`)
  return answer.value
}

let session
try {
  for (let attempt = 0; ; attempt++) {
    try {
      if ((await webdriver('GET', '/status')).ready) break
    } catch {
      if (attempt > 100) throw new Error('WebKitWebDriver did not start')
    }
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  session = (
    await webdriver('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browserPath, args: ['--automation'] } } },
    })
  ).sessionId
  const figures = await webdriver('POST', `/session/${session}/execute/sync`, {
    script: `${script}\nreturn engineCompare.measure()`,
    args: [],
  })
  const version = await webdriver('POST', `/session/${session}/execute/sync`, { script: 'return navigator.userAgent', args: [] })
  console.log(report(`WebKitGTK (${version})`, figures))
} finally {
  if (session) await webdriver('DELETE', `/session/${session}`).catch(() => {})
  driver.kill()
}
