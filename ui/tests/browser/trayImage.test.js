// Tray image preparation on Chromium's real decoder and canvas: sizes, orientation, JPEG output.
// Run: node --test tests/browser/trayImage.test.js   (from ui/)
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { fileURLToPath } from 'node:url'
import { createServer } from 'vite'
import { chromium } from 'playwright-core'

const uiRoot = fileURLToPath(new URL('../../', import.meta.url))
let server
let browser
let page
const problems = []

before(async () => {
  server = await createServer({
    root: uiRoot,
    configFile: fileURLToPath(new URL('../../vite.config.js', import.meta.url)),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, hmr: false },
  })
  await server.listen()
  const { port } = server.httpServer.address()
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
  page = await browser.newPage()
  page.on('pageerror', (error) => problems.push(error.message))
  await page.goto(`http://127.0.0.1:${port}/tests/browser/tray-image-fixture/index.html`)
  await page.waitForFunction(() => window.trayImageFixture !== undefined)
})

after(async () => {
  await browser?.close()
  await server?.close()
})

const prepare = (name, type) => page.evaluate(([n, t]) => window.trayImageFixture.prepare(n, t), [name, type])

// The fixtures' top-left quarter is red on blue; orientation 6 turns the picture a quarter to
// the right, orientation 8 a quarter to the left, 3 half a turn.
const cases = [
  ['photo-4000x3000.jpg', 'image/jpeg', 1024, 768, 'topLeft'],
  ['photo-4000x3000-orientation6.jpg', 'image/jpeg', 768, 1024, 'topRight'],
  ['small-40x30-orientation8-motorola.jpg', 'image/jpeg', 30, 40, 'bottomLeft'],
  ['small-40x30-orientation3.jpg', 'image/jpeg', 40, 30, 'bottomRight'],
  ['progressive-40x30.jpg', 'image/jpeg', 40, 30, 'topLeft'],
]

for (const [name, type, width, height, redCorner] of cases) {
  test(`${name} becomes an upright ${width} × ${height} JPEG`, async () => {
    const result = await prepare(name, type)
    assert.equal(result.ok, true, result.message)
    assert.equal(result.jpeg, true)
    assert.deepEqual([result.width, result.height], [width, height])
    for (const [corner, colour] of Object.entries(result.corners)) {
      assert.equal(colour, corner === redCorner ? 'red' : 'blue', `${corner} of ${name}`)
    }
  })
}

test('other formats Chromium decodes are re-encoded as JPEG at their own size', async () => {
  for (const [name, type, size] of [
    ['drawing-500x300.png', 'image/png', [500, 300]],
    ['anim-64x48.gif', 'image/gif', [64, 48]],
    ['info-64x48.bmp', 'image/bmp', [64, 48]],
    ['lossy-64x48.webp', 'image/webp', [64, 48]],
    ['extended-64x48.webp', 'image/webp', [64, 48]],
    ['photo-64x48.avif', 'image/avif', [64, 48]],
  ]) {
    const result = await prepare(name, type)
    assert.equal(result.ok, true, `${name}: ${result.message}`)
    assert.deepEqual([result.width, result.height, result.jpeg], [...size, true], name)
  }
})

test('a file the decoder cannot read is refused with the unreadable message', async () => {
  const result = await prepare('photo-700x500.heic', 'image/heic')
  // Chromium has no HEIC decoder; the sniffed size passes, the decode fails.
  assert.deepEqual(result, { ok: false, name: 'ImageUploadError', message: "That image couldn't be read." })
})

test('a drawing posing as a PNG is refused before decoding', async () => {
  const result = await prepare('drawing.svg', 'image/png')
  assert.equal(result.message, "SVG drawings can't be used. Choose a photo or a PNG.")
})

test('the prepared image reaches CSS as a data address', async () => {
  const shown = await page.evaluate(() => window.trayImageFixture.showAsBackground('drawing-500x300.png', 'image/png'))
  assert.equal(shown.starts, 'url("data:image/jpeg;base64,')
  assert.deepEqual(problems, [])
})
