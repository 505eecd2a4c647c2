// Serves the dice fixture page from a local Vite server and opens it in Debian's Chromium.
// Shared by the dice browser cases and the 3D benchmark.
import { createServer } from 'vite'
import { chromium } from 'playwright-core'
import { fileURLToPath } from 'node:url'

const uiRoot = fileURLToPath(new URL('../../', import.meta.url))

export async function openDiceFixture({ viewport = { width: 420, height: 400 }, browserArgs = [] } = {}) {
  const server = await createServer({
    root: uiRoot,
    configFile: fileURLToPath(new URL('../../vite.config.js', import.meta.url)),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
    optimizeDeps: { include: ['@3d-dice/dice-box-threejs'] },
  })
  await server.listen()
  const { port } = server.httpServer.address()
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs })
  const page = await browser.newPage({ viewport })
  const problems = []
  page.on('requestfailed', (r) => problems.push('failed ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(r.status() + ' ' + r.url()) });
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`)
  })
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`))
  await page.goto(`http://127.0.0.1:${port}/tests/browser/dice-fixture/index.html`)
  await page.waitForFunction(() => window.diceFixture !== undefined)
  return {
    page,
    problems,
    async close() {
      await browser.close()
      await server.close()
    },
  }
}
