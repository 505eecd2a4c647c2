// The engine benchmark inside WebKitGTK (Debian's MiniBrowser driven by WebKitWebDriver), where
// the page really runs: the cryptographic source costs there what it costs the program.
// Run: xvfb-run -a node bench/engine-webkit.bench.js   (after npm ci in ui/)
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'
import { createRequire } from 'node:module'
import { report } from './engineCompare.js'
import { openWebKit, webkitMissing } from '../ui/tests/browser/webkitDriver.js'

const here = dirname(fileURLToPath(import.meta.url))
const missing = webkitMissing()
if (missing) throw new Error(missing)

// The measurement bundled into one classic script, built with the page's own Vite.
const { build } = await import(createRequire(join(here, '..', 'ui', 'package.json')).resolve('vite'))
const bundled = await build({
  configFile: false,
  logLevel: 'warn',
  build: {
    write: false,
    minify: false,
    lib: { entry: join(here, 'engineCompare.js'), formats: ['iife'], name: 'engineCompare', fileName: 'engineCompare' },
  },
})
const script = (Array.isArray(bundled) ? bundled[0] : bundled).output[0].code

// The whole measurement is one script, longer than the usual request limit.
const webkit = await openWebKit({ requestTimeout: 300_000 })
try {
  const figures = await webkit.script(`${script}\nreturn engineCompare.measure()`)
  const version = await webkit.script('return navigator.userAgent')
  console.log(report(`WebKitGTK (${version})`, figures))
} finally {
  await webkit.close()
}
