// Speed of the tray image's page-side work that runs without the web view's decoder: sniffing
// the header of the largest allowed file and writing the stored image's data address.
// Prints the median of several runs.
// Run: node bench/trayImage.bench.js   (after npm ci in ui/)
import { readFileSync } from 'node:fs'
import { sniffImage } from '../ui/src/images/sniff.js'
import { jpegDataUrl } from '../ui/src/images/dataUrl.js'

const RUNS = 15
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)]

async function time(what, fn) {
  const runs = []
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now()
    await fn()
    runs.push(performance.now() - start)
  }
  console.log(`${what}: median ${median(runs).toFixed(2)} ms over ${RUNS} runs`)
}

const photo = readFileSync(new URL('../ui/tests/fixtures/images/photo-4000x3000-orientation6.jpg', import.meta.url))
const largest = new Uint8Array(10_485_760)
largest.set(photo)
const largestFile = new Blob([largest])
await time('sniff a 10 MB JPEG', () => sniffImage(largestFile))

for (const size of [300 * 1024, 4 * 1024 * 1024]) {
  const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 31) & 255)
  await time(`data address of ${(size / 1024).toFixed(0)} KiB`, () => jpegDataUrl(bytes))
}
