// Tray image preparation on each engine's own decoder and canvas: sizes, orientation, JPEG output.
// Run: xvfb-run -a node --test tests/browser/trayImage.test.js   (from ui/)
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { fixturePageIn, inEachEngine } from './engines.js'
import { checkUpright, otherFormats, unreadable, uprightCases } from './trayImageShared.js'

inEachEngine((engine, { skip, name }) => {
  const fixture = fixturePageIn(engine, 'tray-image-fixture/index.html', 'trayImageFixture')

  const prepare = (file, type) =>
    fixture.page.evaluate(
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
    const shown = await fixture.page.evaluate(() => window.trayImageFixture.showAsBackground('drawing-500x300.png', 'image/png'))
    assert.equal(shown.starts, 'url("data:image/jpeg;base64,')
    // The fixture page has no icon, so a console error for its 404 is no fault here.
    assert.deepEqual((await fixture.page.errors()).filter((e) => e.startsWith('page error')), [])
  })
})
