// The one WebDriver client for WebKitGTK: Debian's MiniBrowser driven by WebKitWebDriver.
// Used by the WebKitGTK browser suites, the dice fixture helper and the benchmarks.
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { createServer } from 'node:net'

export const driverPath = '/usr/bin/WebKitWebDriver'
export const browserPath = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'

// Why WebKitGTK cannot run here, or false when it can.
export function webkitMissing() {
  const missing = [driverPath, browserPath].filter((p) => !existsSync(p))
  if (!process.env.DISPLAY) missing.push('an X display (run under xvfb-run)')
  return missing.length ? `needs ${missing.join(', ')}` : false
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

// What the driver answers when the page's web process has died under it: the script that was
// running gets an empty reply, and later requests are refused, some with no message at all.
const pageLostAnswers = ['Could not parse script result', 'session deleted because of page crash or hang']

// requestTimeout: the limit of each request in milliseconds (a long script needs a longer one).
export async function openWebKit({ requestTimeout = 60_000 } = {}) {
  const port = await freePort()
  const driver = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' })
  const endpoint = `http://127.0.0.1:${port}`
  // Every request has a time limit: the driver hangs rather than failing when the browser is gone.
  async function request(method, path, body) {
    const response = await fetch(endpoint + path, {
      method,
      signal: AbortSignal.timeout(requestTimeout),
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const answer = await response.json()
    if (!response.ok) {
      const error = new Error(`${method} ${path}: ${answer.value?.message ?? response.status}`)
      const message = answer.value?.message ?? ''
      error.pageLost = message === '' || pageLostAnswers.some((text) => message.includes(text))
      throw error
    }
    return answer.value
  }
  let session = null
  try {
    for (let attempt = 0; ; attempt++) {
      try {
        if ((await request('GET', '/status')).ready) break
      } catch {
        if (attempt > 100) throw new Error('WebKitWebDriver did not start')
      }
      await new Promise((resolve) => setTimeout(resolve, 100))
    }
    session = (
      await request('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: browserPath, args: ['--automation'] } } },
      })
    ).sessionId
  } catch (error) {
    driver.kill()
    throw error
  }
  const at = (path) => `/session/${session}${path}`
  return {
    goto: (url) => request('POST', at('/url'), { url }),
    // Any other request of the session, e.g. ('POST', '/window/rect', { width, height }).
    command: (method, path, body) => request(method, at(path), body),
    // The session's own limits, e.g. { script: 60000 } for scripts that run longer than the default.
    timeouts: (limits) => request('POST', at('/timeouts'), limits),
    script: (source, ...args) => request('POST', at('/execute/sync'), { script: source, args }),
    asyncScript: (source, ...args) => request('POST', at('/execute/async'), { script: source, args }),
    // Input through the browser's own event path (WebDriver actions), for keys and modifiers.
    actions: (sources) => request('POST', at('/actions'), { actions: sources }),
    click: async (selector) => {
      const found = await request('POST', at('/element'), { using: 'css selector', value: selector })
      const id = Object.values(found)[0]
      return request('POST', at(`/element/${id}/click`), {})
    },
    async until(source, what, timeout = 10_000) {
      const end = Date.now() + timeout
      for (;;) {
        const value = await request('POST', at('/execute/sync'), { script: source, args: [] })
        if (value) return value
        if (Date.now() > end) throw new Error(`gave up waiting for ${what}`)
        await new Promise((resolve) => setTimeout(resolve, 50))
      }
    },
    // Whether `error` came from the page having died: a script's empty reply alone could also be
    // a script fault, so the page is asked once more, for something only a dead page refuses.
    async lost(error) {
      if (!error?.pageLost) return false
      return request('POST', at('/execute/sync'), { script: 'return true', args: [] }).then(
        () => false,
        () => true,
      )
    },
    async close() {
      await request('DELETE', at('')).catch(() => {})
      driver.kill()
    },
  }
}

// Runs steps(session) on a session from open() and closes it. WebKitGTK's web process on software
// GL (Mesa's swrast, as under Xvfb) now and then dies in its compositor thread, which takes the
// page with it; most often while the shaders are still being compiled, as on a machine whose
// shader cache is empty (about one run in five then). The steps then run again on a new session,
// up to three times in all, and note(text) tells of each.
export const pageAttempts = 3
export async function onLivePage(open, steps, note = console.log) {
  for (let attempt = 1; ; attempt++) {
    const session = await open()
    try {
      return await steps(session)
    } catch (error) {
      if (!(await session.lost(error)) || attempt === pageAttempts) throw error
      note(`the web process died under the page (${error.message}); again on a new page`)
    } finally {
      await session.close()
    }
  }
}
