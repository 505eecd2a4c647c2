// Tray image preparation on Chromium's real decoder and canvas: sizes, orientation, JPEG output.
// Run: node --test tests/browser/trayImage.test.js   (from ui/)
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { chromium } from 'playwright-core'
import { checkUpright, otherFormats, serveFixturePage, unreadable, uprightCases } from './trayImageShared.js'

let served
let browser
let page
const problems = []

before(async () => {
  served = await serveFixturePage()
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
  page = await browser.newPage()
  page.on('pageerror', (error) => problems.push(error.message))
  await page.goto(served.url)
  await page.waitForFunction(() => window.trayImageFixture !== undefined)
})

after(async () => {
  await browser?.close()
  await served?.close()
})

const prepare = (name, type) => page.evaluate(([n, t]) => window.trayImageFixture.prepare(n, t), [name, type])

for (const upright of uprightCases) {
  const [name, type, width, height] = upright
  test(`${name} becomes an upright ${width} × ${height} JPEG`, async () => {
    checkUpright(assert, await prepare(name, type), upright)
  })
}

test('other formats Chromium decodes are re-encoded as JPEG at their own size', async () => {
  for (const [name, type, size] of otherFormats) {
    const result = await prepare(name, type)
    assert.equal(result.ok, true, `${name}: ${result.message}`)
    assert.deepEqual([result.width, result.height, result.jpeg], [...size, true], name)
  }
})

test('a file the decoder cannot read is refused with the unreadable message', async () => {
  const result = await prepare('photo-700x500.heic', 'image/heic')
  // Chromium has no HEIC decoder; the sniffed size passes, the decode fails.
  assert.deepEqual(result, unreadable)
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
