// The two engines every browser case runs in: Debian's Chromium (through playwright-core) and
// WebKitGTK, the engine the program shows its page in (through WebKitWebDriver and webkitPage.js,
// which speaks the part of Playwright's page the cases use). A case gets a page and does not
// need to know which engine it is in; one that makes sense in only one of them says so with
// skipIn: { webkit: 'why' } (or chromium).
import { existsSync } from 'node:fs'
import { after, before, describe } from 'node:test'
import { chromium as playwrightChromium } from 'playwright-core'
import { openWebKit, webkitMissing } from './webkitDriver.js'
import { webkitPage } from './webkitPage.js'
import { serveFixturePage } from './trayImageShared.js'

export const chromiumPath = '/usr/bin/chromium'

const chromium = {
  id: 'chromium',
  name: 'Chromium',
  missing: () => (existsSync(chromiumPath) ? false : `needs ${chromiumPath}`),
  async launch({ args = [] } = {}) {
    const browser = await playwrightChromium.launch({ executablePath: chromiumPath, headless: true, args: ['--no-sandbox', ...args] })
    return {
      // A fresh page in a context of its own. errors() tells what the page reported as errors.
      async newPage({ viewport } = {}) {
        const context = await browser.newContext(viewport ? { viewport } : {})
        const page = await context.newPage()
        const errors = []
        page.on('console', (message) => {
          if (message.type() === 'error') errors.push(`console error: ${message.text()}`)
        })
        page.on('pageerror', (error) => errors.push(`page error: ${error.message}`))
        page.errors = async () => errors
        page.done = () => context.close()
        return page
      },
      close: () => browser.close(),
    }
  },
}

const webkit = {
  id: 'webkit',
  name: 'WebKitGTK',
  missing: webkitMissing,
  async launch() {
    const session = await openWebKit()
    return {
      // The session has one window: each page is that window, emptied first.
      async newPage({ viewport } = {}) {
        await session.goto('about:blank')
        const page = webkitPage(session)
        if (viewport) await page.setViewportSize(viewport, { orWider: true })
        // What the page's own error watch (served with it, see shellServer.js) has seen.
        page.errors = async () => (await page.evaluate(() => window.__errors ?? [])) || []
        page.done = async () => {}
        return page
      },
      close: () => session.close(),
    }
  },
}

export const engines = [chromium, webkit]

// Why `testCase` does not run in `engine`, or false.
export function skipReason(engine, testCase = {}) {
  const missing = engine.missing()
  if (missing) return missing
  const reason = testCase.skipIn?.[engine.id]
  return reason || false
}

// For each engine, a suite of its own: body(engine, { skip, name }) registers the cases, with
// skip the reason the engine cannot run here and name(text) the case name with the engine's.
export function inEachEngine(body) {
  for (const engine of engines) {
    describe(engine.name, () => body(engine, { skip: skipReason(engine), name: (text) => `${engine.name}: ${text}` }))
  }
}

// In the current suite: a fixture page under tests/browser/ (e.g. 'sound-fixture/index.html')
// opened in engine before the cases, once window[ready] is set, and closed after them. The
// answer's page is set in its before hook.
export function fixturePageIn(engine, fixture, ready) {
  const opened = { page: null }
  let served
  let browser
  before(async () => {
    if (skipReason(engine)) return
    served = await serveFixturePage(fixture)
    browser = await engine.launch()
    opened.page = await browser.newPage()
    await opened.page.goto(served.url)
    await opened.page.waitForFunction((name) => window[name] !== undefined, ready)
  })
  after(async () => {
    await browser?.close()
    await served?.close()
  })
  return opened
}
