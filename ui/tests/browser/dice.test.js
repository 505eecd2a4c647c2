// The real dice library driven through the program's renderer, in each engine. In WebKitGTK the
// dice run on Mesa's software renderer: each case gets a page of its own, again on a new one
// when the web process dies under it (onLivePage).
// Run: xvfb-run -a node --test tests/browser/dice.test.js   (from ui/)
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { openDiceFixture, openDiceFixtureInWebKit } from './diceBrowser.js'
import { inEachEngine, skipReason } from './engines.js'
import { onLivePage } from './webkitDriver.js'

const die = (faces, value, kept = true, sign = 1) => ({ faces, value, kept, sign })

// The Chromium cases share one fixture page, as the program's page keeps its scene.
let fixture
const call = (name, ...args) => fixture.call(name, ...args)

// Beyond the forced faces, the renderer's cases need WebGL at full speed and Playwright's page.
const chromiumOnly = {
  webkit: "needs the renderer at full speed and Playwright's page; Mesa's software renderer here takes up to a minute a throw",
}

const cases = []

cases.push({
  name: 'the scene starts at its size while parked out of sight',
  skipIn: chromiumOnly,
  async run() {
    const size = await call('start', { inTray: false })
    assert.deepEqual(size, { width: 402, height: 121 })
    const info = await call('sceneInfo')
    assert.equal(info.canvases, 1)
    assert.equal(await fixture.page.evaluate(() => window.diceFixture.parked()), true)
    await call('place')
  },
})

const throwsOfEveryType = [
  ['high faces', [die(2, 2), die(3, 3), die(4, 4), die(6, 6), die(8, 8), die(10, 10), die(12, 12), die(20, 20), die(100, 100)]],
  ['low faces', [die(2, 1), die(3, 1), die(4, 1), die(6, 1), die(8, 1), die(10, 1), die(12, 1), die(20, 1), die(100, 1)]],
  ['middle faces', [die(2, 1), die(3, 2), die(4, 3), die(6, 4), die(8, 5), die(10, 6), die(12, 7), die(20, 13), die(100, 47)]],
  ['d4 faces', [die(4, 2), die(4, 3), die(100, 40), die(100, 90)]],
]

for (const [roll, [name, dice]] of throwsOfEveryType.entries()) {
  cases.push({
    name: `every die lands on its forced face (${name})`,
    async run(scene) {
      const outcome = await scene.call('throwDice', dice, roll + 1)
      assert.deepEqual(outcome.landed.map((l) => l.value), outcome.forced)
      assert.deepEqual(await scene.problems(), [])
    },
  })
}

cases.push({
  name: 'dice that do not count are faded when the throw completes',
  skipIn: chromiumOnly,
  async run() {
    const outcome = await call('throwDice', [die(6, 5), die(6, 2, false), die(20, 7, true, -1)], 11)
    const faded = outcome.opacities.map((list) => list.every((o) => Math.abs(o - 0.38) < 1e-9))
    assert.deepEqual(faded, [false, true, true])
    assert.ok(outcome.opacities[0].every((o) => o === 1))
    assert.deepEqual(outcome.landed.map((l) => l.value), outcome.forced)
  },
})

cases.push({
  name: 'a new dice colour takes effect at the next throw',
  skipIn: chromiumOnly,
  async run() {
    await call('setDiceColor', '#3f78dc')
    const outcome = await call('throwDice', [die(8, 3), die(12, 9)], 12)
    assert.equal(outcome.colorId, 'color-#3f78dc')
    assert.deepEqual(outcome.landed.map((l) => l.value), outcome.forced)
    await call('setDiceColor', '#D67A3E')
    const copper = await call('throwDice', [die(6, 6)], 13)
    assert.equal(copper.colorId, 'copper')
  },
})

cases.push({
  name: 'a resized tray throws inside the new size',
  skipIn: chromiumOnly,
  async run() {
    await fixture.page.evaluate(() => {
      document.querySelector('.tray').style.width = '300px'
      document.querySelector('.tray').style.height = '133px'
    })
    const outcome = await call('throwDice', [die(20, 18), die(10, 4)], 14)
    assert.deepEqual(outcome.landed.map((l) => l.value), outcome.forced)
    const { display } = await call('sceneInfo')
    assert.deepEqual(
      [display.currentWidth, display.currentHeight, display.containerWidth, display.containerHeight],
      [150, 66.5, 300, 133],
    )
  },
})

cases.push({
  name: 'disposing right after a throw leaves no errors behind',
  skipIn: chromiumOnly,
  async run() {
    await fixture.page.evaluate(() => {
      window.diceFixture.throwDice([{ faces: 6, value: 2, kept: true, sign: 1 }], 15)
      window.diceFixture.dispose()
    })
    // The library renders once more 100 ms after clearing its dice.
    await fixture.page.waitForTimeout(400)
    assert.deepEqual(fixture.problems, [])
    assert.equal((await call('sceneInfo')).canvases, 0)
  },
})

cases.push({
  name: 'a lost WebGL context stops the dice and is reported',
  skipIn: chromiumOnly,
  async run() {
    const other = await openDiceFixture()
    try {
      await other.page.evaluate(() => window.diceFixture.start())
      const lost = other.page.evaluate(
        () =>
          new Promise((resolve) => {
            window.diceFixture.onContextLost(() => resolve(window.diceFixture.sceneInfo().running))
            window.diceFixture.throwDice([{ faces: 20, value: 20, kept: true, sign: 1 }], 1)
            window.diceFixture.loseContext()
          }),
      )
      assert.equal(await lost, false)
      await other.page.waitForTimeout(300)
      assert.deepEqual(other.problems, [])
    } finally {
      await other.close()
    }
  },
})

cases.push({
  name: 'the built page fetches the 3D library only for the first throw, as its own script, and starts it under the policy',
  skipIn: chromiumOnly,
  async run() {
    const { build } = await import('vite')
    const { chromium } = await import('playwright-core')
    const { mkdtemp, readdir, readFile, rm } = await import('node:fs/promises')
    const { tmpdir } = await import('node:os')
    const { join } = await import('node:path')
    const { fileURLToPath } = await import('node:url')
    const { startServer } = await import('./server.js')
    const ui = fileURLToPath(new URL('../../', import.meta.url))
    const out = await mkdtemp(join(tmpdir(), 'dicewick-page-'))
    await build({ root: ui, configFile: join(ui, 'vite.config.js'), logLevel: 'warn', build: { outDir: out, emptyOutDir: true } })
    const server = await startServer(out)
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
    try {
      const assets = await readdir(join(out, 'assets'))
      const main = assets.find((name) => /^index-.*\.js$/.test(name))
      const library = assets.find((name) => name.startsWith('dice-box-threejs'))
      assert.ok(main && library, `assets: ${assets}`)
      const mainText = await readFile(join(out, 'assets', main), 'utf8')
      for (const mark of ['THREE.WebGLRenderer', 'ConvexPolyhedron']) {
        assert.ok(!mainText.includes(mark), `the main script carries ${mark}`)
      }

      const page = await browser.newPage()
      const seen = []
      const errors = []
      page.on('request', (request) => seen.push(new URL(request.url()).pathname))
      page.on('pageerror', (error) => errors.push(error.message))
      await page.addInitScript(() => {
        window.__violations = []
        document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`))
      })
      await page.goto(server.url)
      await page.waitForFunction(() => document.body.dataset.ready === 'true')
      await page.waitForTimeout(500)
      // The page starts without the library or its textures; the parked scene is laid out for it.
      assert.ok(!seen.includes(`/assets/${library}`), 'the library was fetched at start')
      assert.ok(!seen.some((path) => path.endsWith('.png')), 'a dice texture was fetched at start')
      const size = await page.evaluate(() => {
        const scene = document.querySelector('.dice-scene')
        return [scene.clientWidth, scene.clientHeight, getComputedStyle(scene.parentElement.parentElement).visibility]
      })
      assert.deepEqual(size, [402, 121, 'hidden'])
      // The first throw fetches the library and the textures and starts the scene.
      await page.locator('button.die-button[aria-label="Roll d20"]').click()
      await page.locator('.dice-scene canvas').waitFor({ state: 'attached', timeout: 30000 })
      assert.ok(seen.includes(`/assets/${library}`))
      assert.ok(seen.some((path) => path.endsWith('.png') && path.includes('copper')))
      // The bridge has no native half here, so only the 3D start itself is judged.
      assert.deepEqual(await page.evaluate(() => window.__violations.filter((v) => !v.startsWith('connect-src'))), [])
      assert.deepEqual(errors, [])
    } finally {
      await browser.close()
      await server.close()
      await rm(out, { recursive: true, force: true })
    }
  },
})

// In WebKitGTK each case starts the scene on a page of its own and leaves no error behind.
async function onWebKitPage(t, steps) {
  await onLivePage(
    openDiceFixtureInWebKit,
    async (webkit) => {
      await webkit.call('start')
      await steps({ call: webkit.call, problems: () => webkit.call('problems') })
      await webkit.call('dispose')
      await new Promise((resolve) => setTimeout(resolve, 300))
      assert.deepEqual(await webkit.call('problems'), [])
    },
    (text) => t.diagnostic(`note: ${text}`),
  )
}

inEachEngine((engine, { skip, name }) => {
  if (engine.id === 'chromium') {
    before(async () => {
      if (!skip) fixture = await openDiceFixture()
    })
    after(async () => {
      await fixture?.close()
    })
  }
  for (const testCase of cases) {
    test(name(testCase.name), { skip: skip || skipReason(engine, testCase) }, async (t) => {
      if (engine.id === 'webkit') return onWebKitPage(t, (scene) => testCase.run(scene))
      return testCase.run({ call, problems: async () => fixture.problems })
    })
  }
})
