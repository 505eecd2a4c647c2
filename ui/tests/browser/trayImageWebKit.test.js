// The same tray image checks in WebKitGTK (Debian's MiniBrowser driven by WebKitWebDriver),
// the engine the program itself shows its page in.
// Run: xvfb-run -a node --test tests/browser/trayImageWebKit.test.js   (from ui/)
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openWebKit, webkitMissing } from './webkitDriver.js'
import { checkUpright, otherFormats, serveFixturePage, unreadable, uprightCases } from './trayImageShared.js'

const skip = webkitMissing()

let served
let webkit

before(async () => {
  if (skip) return
  served = await serveFixturePage()
  webkit = await openWebKit()
  await webkit.goto(served.url)
  await webkit.until('return window.trayImageFixture !== undefined', 'the fixture page')
})

after(async () => {
  await webkit?.close()
  await served?.close()
})

const prepare = (name, type) =>
  webkit.asyncScript(
    'const done = arguments[arguments.length - 1];' +
      'window.trayImageFixture.prepare(arguments[0], arguments[1]).then(done, (e) => done({ ok: false, message: String(e) }))',
    name,
    type,
  )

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
