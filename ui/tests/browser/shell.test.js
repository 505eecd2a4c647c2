// The built page in each engine under the program's security policy, against the fake bridge:
// every case of cases.js, once in Chromium and once in WebKitGTK. Needs a build in ui/dist
// (npm run test:browser makes one).
// Run: xvfb-run -a node --test tests/browser/shell.test.js   (from ui/)
import { after, before, test } from 'node:test'
import { existsSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { cases } from './cases.js'
import { inEachEngine, skipReason } from './engines.js'
import { startShellServer } from './shellServer.js'

const dist = fileURLToPath(new URL('../../dist', import.meta.url))
const noBuild = existsSync(`${dist}/index.html`) ? false : 'needs a build in ui/dist'

// The popover's own first size.
const viewport = { width: 414, height: 480 }

inEachEngine((engine, { skip: missing, name }) => {
  const skip = noBuild || missing
  let served
  let browser
  before(async () => {
    if (skip) return
    served = await startShellServer(dist, cases)
    browser = await engine.launch()
  })
  after(async () => {
    await browser?.close()
    await served?.close()
  })

  for (const [i, testCase] of cases.entries()) {
    test(name(testCase.name), { skip: skip || skipReason(engine, testCase) }, async () => {
      const url = served.caseUrl(i)
      const { headers } = await fetch(url)
      const page = await browser.newPage({ viewport })
      try {
        await page.goto(url)
        await testCase.run(page, { headers: Object.fromEntries(headers) })
        const problems = []
        if (!testCase.expectViolations) {
          const violations = await page.evaluate(() => window.__cspViolations)
          if (violations.length) problems.push(`policy violations: ${violations.join(', ')}`)
          problems.push(...(await page.errors()))
        }
        if (problems.length) throw new Error(problems.join('; '))
      } finally {
        await page.done()
      }
    })
  }
})
