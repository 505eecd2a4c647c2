// The WebKitGTK driver's road through a page whose web process dies: the driver's answers are
// told from other refusals, and onLivePage runs the steps again on a new page, up to its limit.
// Run: xvfb-run -a node --test tests/browser/webkitDriver.test.js   (from ui/)
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { startServer } from './server.js'
import { onLivePage, openWebKit, pageAttempts, webkitMissing } from './webkitDriver.js'

const skip = webkitMissing()

// The web processes among this test's own descendants (its MiniBrowser's).
function ownWebProcesses(pid = process.pid) {
  let children
  try {
    children = execFileSync('pgrep', ['-P', String(pid)]).toString().split('\n').filter(Boolean)
  } catch {
    return []
  }
  return children.flatMap((child) => {
    let name = ''
    try {
      name = readFileSync(`/proc/${child}/comm`, 'utf8')
    } catch {
      // gone meanwhile
    }
    return [...(name.startsWith('WebKitWebProces') ? [child] : []), ...ownWebProcesses(child)]
  })
}

async function openPage(served) {
  const webkit = await openWebKit()
  await webkit.goto(served.url)
  return webkit
}

// A script that answers after a while, long enough for its web process to be ended under it.
const slowAnswer = 'const done = arguments[arguments.length - 1]; setTimeout(() => done(true), 1500)'

test('WebKitGTK: a page whose web process dies under a script is run again, up to the limit; any other failure is not', { skip }, async () => {
  // Any folder with an index.html will do as the root: the page itself is the blank one.
  const root = fileURLToPath(new URL('./tray-image-fixture', import.meta.url))
  const served = await startServer(root, { '/': ['text/html', '<!doctype html><title>page</title>'] })
  try {
    const notes = []
    let runs = 0
    const answer = await onLivePage(
      () => openPage(served),
      async (webkit) => {
        runs++
        const pending = webkit.asyncScript(slowAnswer)
        if (runs === 1) {
          const processes = ownWebProcesses()
          assert.ok(processes.length > 0, 'no web process found')
          for (const pid of processes) process.kill(Number(pid), 'SIGKILL')
        }
        return pending
      },
      (text) => notes.push(text),
    )
    assert.equal(answer, true)
    assert.equal(runs, 2)
    assert.equal(notes.length, 1)
    assert.match(notes[0], /the web process died under the page/)

    // A page that dies every time is given up after the last attempt.
    runs = 0
    await assert.rejects(
      onLivePage(
        () => openPage(served),
        async (webkit) => {
          runs++
          const pending = webkit.asyncScript(slowAnswer)
          for (const pid of ownWebProcesses()) process.kill(Number(pid), 'SIGKILL')
          return pending
        },
        () => {},
      ),
      /Could not parse script result|session deleted/,
    )
    assert.equal(runs, pageAttempts)

    runs = 0
    await assert.rejects(
      onLivePage(
        () => openPage(served),
        async () => {
          runs++
          throw new Error('a plain failure')
        },
      ),
      /a plain failure/,
    )
    assert.equal(runs, 1)
  } finally {
    await served.close()
  }
})
