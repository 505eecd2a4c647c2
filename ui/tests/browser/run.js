// Builds the page, serves it on 127.0.0.1 with the program's headers and runs the browser cases
// in Debian's Chromium. Prints one line per case and a summary line "N passed, N failed".
//   node ui/tests/browser/run.js [--no-build] [part of a case name]
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'
import { readdirSync, existsSync } from 'node:fs'
import { spawn } from 'node:child_process'
import { build as viteBuild } from 'vite'
import { chromium } from 'playwright-core'
import { startServer } from './server.js'
import { fakeBridgeScript } from './fakeScript.js'
import { cases } from './cases.js'

const here = dirname(fileURLToPath(import.meta.url))
const ui = join(here, '..', '..')
const dist = join(ui, 'dist')

// The other browser suites of the page (node:test files beside this runner) run as well,
// so that one command and one summary line cover every browser check.
function runNodeSuites() {
  const files = readdirSync(here).filter((name) => name.endsWith('.test.js')).sort()
  if (!files.length) return Promise.resolve({ passed: 0, failed: 0, skipped: 0 })
  return new Promise((resolve) => {
    // The WebKitGTK suites need an X display; lend them a virtual one when there is none.
    const command = [process.execPath, '--test', '--test-reporter=tap', ...files.map((f) => join(here, f))]
    if (!process.env.DISPLAY && existsSync('/usr/bin/xvfb-run')) command.unshift('/usr/bin/xvfb-run', '-a')
    const child = spawn(command[0], command.slice(1), {
      cwd: ui,
      stdio: ['ignore', 'pipe', 'inherit'],
    })
    let out = ''
    child.stdout.on('data', (chunk) => {
      out += chunk
    })
    child.on('close', (code) => {
      const count = (word) => Number((out.match(new RegExp(`^# ${word} (\\d+)$`, 'm')) || [])[1] || 0)
      const counts = { passed: count('pass'), failed: count('fail') + count('cancelled'), skipped: count('skipped') + count('todo') }
      // A failed case prints its name and the reporter's account of why (the indented block
      // that follows it, up to its closing "..."), so a failure in CI can be read from the log.
      let inFailure = false
      for (const line of out.split('\n')) {
        // A case's own notes (t.diagnostic('note: ...')) are shown too, e.g. a run repeated after
        // its web process died.
        if (/^\s*# note: /.test(line)) console.log(line.trim().replace(/^# /, ''))
        if (/^\s*not ok /.test(line)) {
          console.log(`FAIL ${line.replace(/^\s*not ok \d+ - /, '')}`)
          inFailure = true
        } else if (inFailure) {
          if (/^\s*\.\.\.$/.test(line)) inFailure = false
          else console.log(`  ${line.trim()}`)
        }
      }
      if (code !== 0 && counts.failed === 0) counts.failed = 1
      console.log(`node suites (${files.join(', ')}): ${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`)
      resolve(counts)
    })
  })
}

async function main() {
  const only = process.argv.slice(2).find((arg) => !arg.startsWith('--'))
  if (!process.argv.includes('--no-build')) {
    await viteBuild({ root: ui, configFile: join(ui, 'vite.config.js'), logLevel: 'warn' })
  }
  const inject = await fakeBridgeScript()
  const server = await startServer(dist)
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] })
  let passed = 0
  let failed = 0
  try {
    for (const testCase of cases) {
      if (only && !testCase.name.includes(only)) continue
      // The popover's own first size.
      const context = await browser.newContext({ viewport: { width: 414, height: 480 } })
      const page = await context.newPage()
      const problems = []
      page.on('console', (message) => {
        if (message.type() === 'error' && !testCase.expectViolations) problems.push(`console error: ${message.text()}`)
      })
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`))
      await page.addInitScript(`window.__fakeAnswers = ${JSON.stringify(testCase.answers || {})};`)
      await page.addInitScript(inject)
      try {
        const response = await page.goto(server.url, { waitUntil: 'load' })
        await testCase.run(page, { response })
        if (!testCase.expectViolations) {
          const violations = await page.evaluate(() => window.__cspViolations)
          if (violations.length) problems.push(`policy violations: ${violations.join(', ')}`)
        }
        if (problems.length) throw new Error(problems.join('; '))
        passed++
        console.log(`ok   ${testCase.name}`)
      } catch (error) {
        failed++
        console.log(`FAIL ${testCase.name}\n     ${error.message}`)
      } finally {
        await context.close()
      }
    }
  } finally {
    await browser.close()
    await server.close()
  }
  let skipped = 0
  if (!only) {
    const suites = await runNodeSuites()
    passed += suites.passed
    failed += suites.failed
    skipped = suites.skipped
  }
  console.log(skipped ? `${passed} passed, ${failed} failed, ${skipped} skipped` : `${passed} passed, ${failed} failed`)
  process.exitCode = failed ? 1 : 0
}

main().catch((error) => {
  console.error(error)
  process.exitCode = 1
})
