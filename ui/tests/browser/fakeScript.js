// The fake bridge and the channel stand-in (inject.js), bundled into one classic script.
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'
import { build } from 'vite'

const here = dirname(fileURLToPath(import.meta.url))

export async function fakeBridgeScript() {
  const out = await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      lib: { entry: join(here, 'inject.js'), formats: ['iife'], name: 'dicewickFake', fileName: 'inject' },
    },
  })
  return (Array.isArray(out) ? out[0] : out).output[0].code
}
