// The built page (ui/dist) on 127.0.0.1 with the program's headers, one copy of its entry page per
// case that loads the fake bridge with the case's answers first. Both engines load it the same
// way: WebDriver cannot run a script before the page's own, so the fake comes as script files of
// its own (the policy allows no inline script), ahead of the page's module script.
import { readFileSync } from 'node:fs'
import { startServer } from './server.js'
import { fakeBridgeScript } from './fakeScript.js'

// Errors are collected from the first script on, before the page's own run.
const watch = `window.__errors = [];
window.addEventListener('error', (e) => window.__errors.push('page error: ' + String(e.message)));
window.addEventListener('unhandledrejection', (e) => window.__errors.push('unhandled: ' + String(e.reason)));
const pageConsoleError = console.error.bind(console);
console.error = (...args) => { window.__errors.push('console error: ' + args.map(String).join(' ')); pageConsoleError(...args) };`

export async function startShellServer(dist, cases) {
  const entry = readFileSync(`${dist}/index.html`, 'utf8')
  const extra = { '/__fake.js': ['text/javascript', `${watch}\n${await fakeBridgeScript()}`] }
  for (const [i, testCase] of cases.entries()) {
    extra[`/__answers-${i}.js`] = ['text/javascript', `window.__fakeAnswers = ${JSON.stringify(testCase.answers || {})};`]
    extra[`/case-${i}.html`] = [
      'text/html',
      entry.replace('<head>', `<head>\n    <script src="./__answers-${i}.js"></script>\n    <script src="./__fake.js"></script>`),
    ]
  }
  const served = await startServer(dist, extra)
  return { ...served, caseUrl: (i) => `${served.url}case-${i}.html` }
}
