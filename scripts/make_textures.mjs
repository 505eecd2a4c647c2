#!/usr/bin/env node
// Writes the 3D dice's copper texture and bump map (512 x 512 PNG) into ui/src/assets/.
// Both are procedural: seeded, tileable value noise, so running this again gives the same bytes.
//   node scripts/make_textures.mjs [output folder]
import { writeFileSync, mkdirSync } from 'node:fs'
import { deflateSync } from 'node:zlib'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const size = 512
const here = dirname(fileURLToPath(import.meta.url))
const outDir = resolve(process.argv[2] || join(here, '..', 'ui', 'src', 'assets'))

function mulberry32(seed) {
  let t = seed >>> 0
  return () => {
    t = (t + 0x6d2b79f5) >>> 0
    let e = Math.imul(t ^ (t >>> 15), t | 1)
    e ^= (e + Math.imul(e ^ (e >>> 7), e | 61)) >>> 0
    return ((e ^ (e >>> 14)) >>> 0) / 4294967296
  }
}

// Tileable value noise: a lattice of random values wrapped at the edges, smoothly interpolated.
function noiseLayer(cells, seed) {
  const random = mulberry32(seed)
  const lattice = Float32Array.from({ length: cells * cells }, () => random())
  const at = (x, y) => lattice[((y % cells) + cells) % cells * cells + (((x % cells) + cells) % cells)]
  const smooth = (t) => t * t * (3 - 2 * t)
  return (u, v) => {
    const x = u * cells
    const y = v * cells
    const x0 = Math.floor(x)
    const y0 = Math.floor(y)
    const fx = smooth(x - x0)
    const fy = smooth(y - y0)
    const top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx
    const bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx
    return top + (bottom - top) * fy
  }
}

function fractal(octaves, baseCells, seed) {
  const layers = Array.from({ length: octaves }, (_, i) => noiseLayer(baseCells << i, seed + i * 7919))
  return (u, v) => {
    let sum = 0
    let weight = 0
    let amplitude = 1
    for (const layer of layers) {
      sum += layer(u, v) * amplitude
      weight += amplitude
      amplitude *= 0.5
    }
    return sum / weight
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes) {
  let c = 0xffffffff
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type, data) {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, 'ascii')
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0)
  return Buffer.concat([head, data, crc])
}

// channels: 1 (grey) or 3 (RGB); pixel(x, y) returns that many 0..255 values.
function png(channels, pixel) {
  const stride = size * channels
  const raw = Buffer.alloc((stride + 1) * size)
  let previous = Buffer.alloc(stride)
  for (let y = 0; y < size; y += 1) {
    const row = Buffer.alloc(stride)
    for (let x = 0; x < size; x += 1) {
      const values = pixel(x, y)
      for (let c = 0; c < channels; c += 1) row[x * channels + c] = values[c]
    }
    // Filter "up": smooth noise compresses far better as row differences.
    const line = (stride + 1) * y
    raw[line] = 2
    for (let i = 0; i < stride; i += 1) raw[line + 1 + i] = (row[i] - previous[i]) & 0xff
    previous = row
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(size, 0)
  header.writeUInt32BE(size, 4)
  header[8] = 8
  header[9] = channels === 1 ? 0 : 2
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ])
}

const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)))

// Copper: a warm base with cloudy patina, fine grain and faint brushed streaks.
const clouds = fractal(5, 4, 101)
const grain = fractal(3, 64, 202)
const streaks = noiseLayer(96, 303)
const base = [214, 122, 62] // the copper dice colour
const dark = [120, 58, 26]
const light = [246, 170, 110]

function copperPixel(x, y) {
  const u = x / size
  const v = y / size
  const cloud = clouds(u, v)
  const brushed = streaks(u / 24, v) // stretched along x
  const t = (cloud - 0.5) * 1.6 + (grain(u, v) - 0.5) * 0.5 + (brushed - 0.5) * 0.35
  const mix = (a, b, f) => a.map((c, i) => c + (b[i] - c) * f)
  const colour = t < 0 ? mix(base, dark, Math.min(1, -t)) : mix(base, light, Math.min(1, t))
  return colour.map(clamp)
}

// Bump: mostly light (the library draws the numbers in black onto it), with soft pitting.
const pits = fractal(4, 16, 404)

function bumpPixel(x, y) {
  const u = x / size
  const v = y / size
  const g = 200 + (pits(u, v) - 0.5) * 90 + (grain(u, v) - 0.5) * 30
  return [clamp(g)]
}

mkdirSync(outDir, { recursive: true })
for (const [name, data] of [
  ['copper.png', png(3, copperPixel)],
  ['bump.png', png(1, bumpPixel)],
]) {
  writeFileSync(join(outDir, name), data)
  console.log(`${join(outDir, name)}: ${data.length} bytes`)
}
