// Small byte builders for image tests: hand-made headers that real encoders never write
// (odd marker runs, 64-bit box sizes, cut-off directories) and the fixtures made by
// scripts/make_image_fixtures.mjs.
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

// A string, not a URL object: the test window brings its own URL class.
const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'images')

export function fixture(name) {
  return new Uint8Array(readFileSync(join(fixtures, name)))
}

export function fileOf(bytes, name = 'picture', type = '') {
  return new File([bytes], name, { type })
}

// Joins numbers (single bytes), texts (Latin-1) and byte arrays.
export function bytes(...parts) {
  const chunks = parts.map((p) => {
    if (typeof p === 'number') return Uint8Array.of(p)
    if (typeof p === 'string') return Uint8Array.from(p, (c) => c.charCodeAt(0))
    return p
  })
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0))
  let at = 0
  for (const c of chunks) {
    out.set(c, at)
    at += c.length
  }
  return out
}

export const be16 = (v) => Uint8Array.of(v >> 8, v & 255)
export const be32 = (v) => Uint8Array.of((v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255)
export const le16 = (v) => Uint8Array.of(v & 255, v >> 8)
export const le32 = (v) => Uint8Array.of(v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255)

// JPEG pieces
export const jpegStart = () => bytes(0xff, 0xd8)
export const segment = (marker, payload) => bytes(0xff, marker, be16(payload.length + 2), payload)
export const frame = (width, height, marker = 0xc0) =>
  segment(marker, bytes(8, be16(height), be16(width), 3, new Uint8Array(9)))
export const scan = () => bytes(0xff, 0xda, be16(8), new Uint8Array(6))

// An EXIF payload with the given directory entries [tag, value], in either byte order.
export function exif(entries, { little = true, dirOffset = 8, count = entries.length } = {}) {
  const u16 = little ? le16 : be16
  const u32 = little ? le32 : be32
  const list = entries.map(([tag, value]) => bytes(u16(tag), u16(3), u32(1), u16(value), 0, 0))
  return bytes(
    'Exif',
    0,
    0,
    little ? 'II' : 'MM',
    u16(42),
    u32(dirOffset),
    new Uint8Array(dirOffset - 8),
    u16(count),
    ...list,
    u32(0),
  )
}

// ISO boxes (HEIF): box('ispe', ...) with a 32-bit size; options for the 64-bit and to-the-end forms.
export function box(type, ...content) {
  const body = bytes(...content)
  return bytes(be32(body.length + 8), type, body)
}
export function bigBox(type, ...content) {
  const body = bytes(...content)
  return bytes(be32(1), type, be32(0), be32(body.length + 16), body)
}
export function openBox(type, ...content) {
  return bytes(be32(0), type, ...content)
}
export const fullBox = (type, ...content) => box(type, be32(0), ...content)
export const ispe = (width, height) => fullBox('ispe', be32(width), be32(height))
export const irot = (turns) => box('irot', turns)
export const ftyp = (brand = 'heic') => box('ftyp', brand, be32(0), 'mif1', brand)
export const heifMeta = (...properties) => fullBox('meta', box('iprp', box('ipco', ...properties)))
