// Tray image preparation on each engine's own decoder and canvas: sizes, orientation, JPEG output.
// Run: xvfb-run -a node --test tests/browser/trayImage.test.js   (from ui/)
import { after, before, describe, test } from 'node:test'
import assert from 'node:assert/strict'
import { engines, skipReason } from './engines.js'
import { checkUpright, otherFormats, serveFixturePage, unreadable, uprightCases } from './trayImageShared.js'

for (const engine of engines) {
  describe(engine.name, () => {
    const skip = skipReason(engine)
    const name = (text) => `${engine.name}: ${text}`
    let served
    let browser
    let page
    before(async () => {
      if (skip) return
      served = await serveFixturePage()
      browser = await engine.launch()
      page = await browser.newPage()
      await page.goto(served.url)
      await page.waitForFunction(() => window.trayImageFixture !== undefined)
    })
    after(async () => {
      await browser?.close()
      await served?.close()
    })

    const prepare = (file, type) =>
      page.evaluate(
        ([n, t]) => window.trayImageFixture.prepare(n, t).catch((e) => ({ ok: false, message: String(e) })),
        [file, type],
      )

    for (const upright of uprightCases) {
      const [file, type, width, height] = upright
      test(name(`${file} becomes an upright ${width} × ${height} JPEG`), { skip }, async () => {
        checkUpright(assert, await prepare(file, type), upright)
      })
    }

    test(name('other formats are re-encoded as JPEG at their own size'), { skip }, async () => {
      for (const [file, type, size] of otherFormats) {
        const result = await prepare(file, type)
        assert.equal(result.ok, true, `${file}: ${result.message}`)
        assert.deepEqual([result.width, result.height, result.jpeg], [...size, true], file)
      }
    })

    test(name('a HEIC photo the decoder cannot read is refused with the unreadable message'), { skip }, async () => {
      // Neither engine decodes HEIC; the sniffed size passes, the decode fails.
      assert.deepEqual(await prepare('photo-700x500.heic', 'image/heic'), unreadable)
    })

    test(name('a drawing posing as a PNG is refused before decoding'), { skip }, async () => {
      const result = await prepare('drawing.svg', 'image/png')
      assert.equal(result.message, "SVG drawings can't be used. Choose a photo or a PNG.")
    })

    test(name('the prepared image reaches CSS as a data address'), { skip }, async () => {
      const shown = await page.evaluate(() => window.trayImageFixture.showAsBackground('drawing-500x300.png', 'image/png'))
      assert.equal(shown.starts, 'url("data:image/jpeg;base64,')
      // The fixture page has no icon, so a console error for its 404 is no fault here.
      assert.deepEqual((await page.errors()).filter((e) => e.startsWith('page error')), [])
    })
  })
}
