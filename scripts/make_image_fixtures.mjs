#!/usr/bin/env node
// Makes the small image files that the page's image tests read, one or more per format, with
// ImageMagick's `convert`. EXIF orientation is written by this script itself (convert does not
// write it), so the rotated JPEGs carry exactly the byte order and value the tests expect.
//
//   node scripts/make_image_fixtures.mjs [output folder]   (default: ui/tests/fixtures/images)
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const out = resolve(process.argv[2] ?? join(root, 'ui/tests/fixtures/images'))
mkdirSync(out, { recursive: true })

const convert = (...args) => execFileSync('convert', args, { stdio: ['ignore', 'ignore', 'inherit'] })
const at = (name) => join(out, name)

// A picture whose top-left quarter is red on blue, so a test can tell which way it was turned.
const marked = (w, h) => [
  '-size', `${w}x${h}`, 'xc:#3f78dc',
  '-fill', '#d0364c', '-draw', `rectangle 0,0 ${Math.floor(w / 2) - 1},${Math.floor(h / 2) - 1}`,
]
const plain = (w, h, colour = '#2e9c68') => ['-size', `${w}x${h}`, `xc:${colour}`]

// An APP1 segment holding an EXIF directory with one entry: the orientation.
function exifSegment(orientation, littleEndian) {
  const tiff = Buffer.alloc(8 + 2 + 12 + 4)
  const u16 = (v, o) => (littleEndian ? tiff.writeUInt16LE(v, o) : tiff.writeUInt16BE(v, o))
  const u32 = (v, o) => (littleEndian ? tiff.writeUInt32LE(v, o) : tiff.writeUInt32BE(v, o))
  tiff.write(littleEndian ? 'II' : 'MM', 0, 'latin1')
  u16(42, 2)
  u32(8, 4) // first directory right after the header
  u16(1, 8) // one entry
  u16(0x0112, 10) // orientation
  u16(3, 12) // SHORT
  u32(1, 14) // one value
  u16(orientation, 18)
  u32(0, 22) // no next directory
  const payload = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff])
  const head = Buffer.from([0xff, 0xe1, 0, 0])
  head.writeUInt16BE(payload.length + 2, 2)
  return Buffer.concat([head, payload])
}

function withOrientation(jpegPath, orientation, littleEndian, target) {
  const jpeg = readFileSync(jpegPath)
  writeFileSync(target, Buffer.concat([jpeg.subarray(0, 2), exifSegment(orientation, littleEndian), jpeg.subarray(2)]))
}

const tmp = at('.plain.jpg')
convert(...marked(4000, 3000), '-strip', '-quality', '30', at('photo-4000x3000.jpg'))
withOrientation(at('photo-4000x3000.jpg'), 6, true, at('photo-4000x3000-orientation6.jpg'))
convert(...marked(40, 30), '-strip', '-quality', '80', tmp)
withOrientation(tmp, 8, false, at('small-40x30-orientation8-motorola.jpg'))
withOrientation(tmp, 3, true, at('small-40x30-orientation3.jpg'))
rmSync(tmp)
convert(...marked(40, 30), '-strip', '-interlace', 'JPEG', '-quality', '80', at('progressive-40x30.jpg'))

convert(...plain(500, 300), '-strip', at('drawing-500x300.png'))
convert(...plain(64, 48), at('anim-64x48.gif'))
convert(...plain(64, 48), 'GIF87:' + at('old-64x48.gif'))
convert(...plain(64, 48), 'BMP2:' + at('core-64x48.bmp'))
convert(...plain(64, 48), 'BMP3:' + at('info-64x48.bmp'))
convert(...plain(64, 48), 'BMP:' + at('v5-64x48.bmp'))
convert(...plain(64, 48), '-define', 'webp:lossless=false', at('lossy-64x48.webp'))
convert(...plain(64, 48), '-define', 'webp:lossless=true', at('lossless-64x48.webp'))
convert('-size', '64x48', 'xc:rgba(46,156,104,0.5)', '-define', 'webp:lossless=false', at('extended-64x48.webp'))
convert(...plain(700, 500), at('photo-700x500.heic'))
convert(...plain(64, 48), at('photo-64x48.avif'))

writeFileSync(
  at('drawing.svg'),
  '\ufeff\n  <?xml version="1.0" encoding="UTF-8"?>\n<SVG xmlns="http://www.w3.org/2000/svg" width="40" height="30">' +
    '<rect width="40" height="30" fill="#d0364c"/></SVG>\n',
)
console.log(`image fixtures written to ${out}`)
