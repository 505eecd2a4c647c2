// The built page in WebKitGTK, the engine the program shows it in, under the program's policy
// and against the fake bridge. Needs a build in ui/dist (the browser runner makes one).
// Run: xvfb-run -a node --test tests/browser/shellWebKit.test.js   (from ui/)
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync, existsSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { startServer } from './server.js'
import { fakeBridgeScript } from './fakeScript.js'
import { openWebKit, webkitMissing } from './webkitDriver.js'

const dist = fileURLToPath(new URL('../../dist', import.meta.url))
const skip = webkitMissing() || (existsSync(`${dist}/index.html`) ? false : 'needs a build in ui/dist')

let served
let webkit

// WebDriver cannot run a script before the page's own, so a copy of the entry page loads the
// fake bridge first, as a script file of its own (the policy allows no inline script).
function pageWithFake(name) {
  const entry = readFileSync(`${dist}/index.html`, 'utf8')
  return entry.replace('<head>', `<head>\n    <script src="./__answers-${name}.js"></script>\n    <script src="./__fake.js"></script>`)
}

const scripted = (answers) => ['text/javascript', `window.__fakeAnswers = ${JSON.stringify(answers)};`]

before(async () => {
  if (skip) return
  const fake = await fakeBridgeScript()
  // Errors are collected from the first script on, before the page's own run.
  const watch = `window.__errors = []; window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
window.addEventListener('unhandledrejection', (e) => window.__errors.push('unhandled: ' + String(e.reason)));`
  served = await startServer(dist, {
    '/__fake.js': ['text/javascript', `${watch}\n${fake}`],
    '/__answers-default.js': scripted({}),
    '/__answers-load-failed.js': scripted({ load_state: { $reject: 'cannot find the data folder' } }),
    '/shell.html': ['text/html', pageWithFake('default')],
    '/shell-load-failed.html': ['text/html', pageWithFake('load-failed')],
  })
  webkit = await openWebKit()
})

after(async () => {
  await webkit?.close()
  await served?.close()
})

test('the shell loads and runs its start sequence in WebKitGTK', { skip }, async () => {
  await webkit.goto(`${served.url}shell.html`)
  await webkit.until("return window.__fake && window.__fake.names().includes('perf_mode')", 'the start sequence')
  const state = await webkit.script(`return {
    title: document.querySelector('h1') && document.querySelector('h1').textContent,
    platform: document.documentElement.dataset.platform,
    background: getComputedStyle(document.body).backgroundColor,
    calls: window.__fake.names().slice(0, 2),
    violations: window.__cspViolations,
    errors: window.__errors,
  }`)
  assert.deepEqual(state, {
    title: 'Dicewick',
    platform: 'linux',
    background: 'rgb(36, 30, 25)',
    calls: ['load_state', 'shortcut_status'],
    violations: [],
    errors: [],
  })
})

test('native events reach the shell: navigate opens settings', { skip }, async () => {
  await webkit.goto(`${served.url}shell.html`)
  await webkit.until("return window.__fake && window.__fake.subscriptions('navigate').length === 1", 'the subscription')
  await webkit.script("window.__fake.emit('navigate', 'settings')")
  await webkit.until("return document.querySelector('h1').textContent === 'Settings'", 'the settings title')
  assert.deepEqual(await webkit.script('return window.__errors'), [])
})

test('a failed load is reported in WebKitGTK too', { skip }, async () => {
  await webkit.goto(`${served.url}shell-load-failed.html`)
  await webkit.until(
    "return document.querySelector('.status') && document.querySelector('.status').textContent === \"Couldn't load saved data.\"",
    'the load message',
  )
})
