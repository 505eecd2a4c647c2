// Shared by the tray image checks in Chromium and in WebKitGTK: the page server and what the
// tray image preparation must make of each fixture in a real web view. The fixtures'
// top-left quarter is red on blue; orientation 6 turns the picture a quarter to the right,
// orientation 8 a quarter to the left, 3 half a turn.
import { fileURLToPath } from 'node:url'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createServer } from 'vite'

const uiRoot = fileURLToPath(new URL('../../', import.meta.url))

// A Vite server of ui/ on 127.0.0.1 (`config` adds to its settings), with a dependency cache of
// its own: the suites run side by side, and servers sharing one cache rewrite its optimized
// dependencies under each other's pages, whose imports then fail. Answers the address of
// tests/browser/ on it and a close function.
export async function serveUi(config = {}) {
  const cacheDir = await mkdtemp(join(tmpdir(), 'dicewick-vite-'))
  const server = await createServer({
    root: uiRoot,
    configFile: fileURLToPath(new URL('../../vite.config.js', import.meta.url)),
    logLevel: 'error',
    cacheDir,
    server: { host: '127.0.0.1', port: 0, hmr: false },
    ...config,
  })
  await server.listen()
  const { port } = server.httpServer.address()
  return {
    base: `http://127.0.0.1:${port}/tests/browser/`,
    async close() {
      await server.close()
      await rm(cacheDir, { recursive: true, force: true })
    },
  }
}

// The address of a fixture page under tests/browser/ and a close function.
export async function serveFixturePage(page = 'tray-image-fixture/index.html') {
  const served = await serveUi()
  return { url: served.base + page, close: served.close }
}

export const uprightCases = [
  ['photo-4000x3000.jpg', 'image/jpeg', 1024, 768, 'topLeft'],
  ['photo-4000x3000-orientation6.jpg', 'image/jpeg', 768, 1024, 'topRight'],
  ['small-40x30-orientation8-motorola.jpg', 'image/jpeg', 30, 40, 'bottomLeft'],
  ['small-40x30-orientation3.jpg', 'image/jpeg', 40, 30, 'bottomRight'],
  ['progressive-40x30.jpg', 'image/jpeg', 40, 30, 'topLeft'],
]

export const otherFormats = [
  ['drawing-500x300.png', 'image/png', [500, 300]],
  ['anim-64x48.gif', 'image/gif', [64, 48]],
  ['info-64x48.bmp', 'image/bmp', [64, 48]],
  ['lossy-64x48.webp', 'image/webp', [64, 48]],
  ['extended-64x48.webp', 'image/webp', [64, 48]],
  ['photo-64x48.avif', 'image/avif', [64, 48]],
]

export const unreadable = { ok: false, name: 'ImageUploadError', message: "That image couldn't be read." }

// Checks one prepared result against its upright case.
export function checkUpright(assert, result, [name, , width, height, redCorner]) {
  assert.equal(result.ok, true, result.message)
  assert.equal(result.jpeg, true)
  assert.deepEqual([result.width, result.height], [width, height])
  for (const [corner, colour] of Object.entries(result.corners)) {
    assert.equal(colour, corner === redCorner ? 'red' : 'blue', `${corner} of ${name}`)
  }
}
