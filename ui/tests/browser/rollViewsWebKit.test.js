// The shortcut recorder in WebKitGTK, the engine the program shows the page in: its key events
// must carry the modifiers (Super as metaKey) and the physical key codes the recorder reads.
// Needs a build in ui/dist (the browser runner makes one).
// Run: xvfb-run -a node --test tests/browser/rollViewsWebKit.test.js   (from ui/)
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

// WebDriver keys: the modifiers and the arrow have code points of their own.
const keys = { Control: '\uE009', Shift: '\uE008', Alt: '\uE00A', Meta: '\uE03D', Up: '\uE013', Escape: '\uE00C' }

function chord(...values) {
  const down = values.map((value) => ({ type: 'keyDown', value }))
  const up = [...values].reverse().map((value) => ({ type: 'keyUp', value }))
  return webkit.actions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }])
}

before(async () => {
  if (skip) return
  const entry = readFileSync(`${dist}/index.html`, 'utf8').replace(
    '<head>',
    '<head>\n    <script src="./__answers.js"></script>\n    <script src="./__fake.js"></script>',
  )
  served = await startServer(dist, {
    '/__fake.js': ['text/javascript', await fakeBridgeScript()],
    '/__answers.js': ['text/javascript', 'window.__fakeAnswers = { load_state: { threeD: false } };'],
    '/views.html': ['text/html', entry],
  })
  webkit = await openWebKit()
})

after(async () => {
  await webkit?.close()
  await served?.close()
})

const recorded = () =>
  webkit.script("const k = document.querySelector('.recorder-keys'); return k ? k.textContent : null")

const recorderButton = 'button[aria-label="Set shortcut"], button[aria-label="Change shortcut"]'

// The form still moves while the popover takes its new height; a click sent meanwhile lands beside
// the button. Waits until two looks 50 ms apart find the button in the same place.
const buttonAtRest = `
  const r = document.querySelector(${JSON.stringify(recorderButton)})?.getBoundingClientRect()
  const place = r ? [r.x, r.y, r.width, r.height].join() : null
  const same = place !== null && window.__recorderPlace === place
  window.__recorderPlace = place
  return same`

async function startRecording() {
  await webkit.until(buttonAtRest, 'the shortcut button at rest')
  await webkit.click(recorderButton)
  await webkit.until("return !!document.querySelector('button[aria-label=\"Cancel shortcut change\"]')", 'recording')
}

test('the recorder reads Control+Shift+K, Alt+Up and Super+/ from WebKitGTK key events', { skip }, async () => {
  await webkit.goto(`${served.url}views.html`)
  await webkit.until("return document.body.dataset.ready === 'true'", 'the start')
  await webkit.click('button[aria-label="Add favorite"]')
  await webkit.until("return document.querySelector('h1').textContent === 'New favorite'", 'the favourite form')
  for (const [accelerator, values] of [
    ['Control+Shift+K', [keys.Control, keys.Shift, 'k']],
    ['Alt+Up', [keys.Alt, keys.Up]],
    ['Super+/', [keys.Meta, '/']],
  ]) {
    await startRecording()
    await chord(...values)
    await webkit.until(`return document.querySelector('.recorder-keys')?.textContent === ${JSON.stringify(accelerator)}`, accelerator, 5000)
      .catch(async (error) => {
        throw new Error(`${error.message}; shows ${await recorded()}`)
      })
  }
  await startRecording()
  await chord(keys.Escape)
  await webkit.until("return !!document.querySelector('button[aria-label=\"Change shortcut\"]')", 'the end of recording')
  assert.equal(await recorded(), 'Super+/')
  assert.equal(await webkit.script("return window.__fake.callsOf('hide_popover').length"), 0)
})
