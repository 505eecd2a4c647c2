import { describe, expect, it } from 'vitest'
import { ImageUploadError, fitWithin, prepareTrayImage, trayImageMessages as M } from './trayImage.js'
import { be32, bytes, fileOf, fixture } from '../../tests/imageBytes.js'

const JPEG = Uint8Array.of(0xff, 0xd8, 0xff, 0xe0, 0, 16)

// Stand-ins for the web view's decoder and canvas that record what they were asked.
function fakeSteps({ decoded, encoded = JPEG, decodeError, encodeError } = {}) {
  const steps = {
    decodes: [],
    encodes: [],
    closed: 0,
    async decode(file, width, height) {
      steps.decodes.push([width, height])
      if (decodeError) throw decodeError
      if (decoded === null) return null
      const size = decoded ?? { width, height }
      return { ...size, close: () => steps.closed++ }
    },
    async encode(bitmap, width, height, quality) {
      steps.encodes.push([width, height, quality])
      if (encodeError) throw encodeError
      return encoded
    },
  }
  return steps
}

const pngHeader = (w, h) => bytes(0x89, 'PNG\r\n', 0x1a, '\n', be32(13), 'IHDR', be32(w), be32(h), 8, 2, 0, 0, 0)
const padded = (head, size) => {
  const out = new Uint8Array(size)
  out.set(head)
  return out
}

describe('fitWithin', () => {
  it.each([
    [4000, 3000, 1024, 1024, 768],
    [3000, 4000, 1024, 768, 1024],
    [500, 300, 1024, 500, 300],
    [1024, 1024, 1024, 1024, 1024],
    [100_000, 10, 1024, 1024, 1], // never below one pixel
    [1025, 3, 1024, 1024, 3],
    [1366, 768, 1024, 1024, 576],
    [333, 999, 100, 33, 100],
  ])('%i × %i within %i is %i × %i', (w, h, limit, width, height) => {
    expect(fitWithin(w, h, limit)).toEqual({ width, height })
  })
})

describe('prepareTrayImage sizes', () => {
  it.each([
    ['photo-4000x3000.jpg', 'image/jpeg', [1024, 768]],
    ['photo-4000x3000-orientation6.jpg', 'image/jpeg', [768, 1024]],
    ['drawing-500x300.png', 'image/png', [500, 300]],
    ['photo-700x500.heic', 'image/heic', [700, 500]],
    ['lossy-64x48.webp', '', [64, 48]],
  ])('%s is decoded and drawn at %j', async (name, type, size) => {
    const steps = fakeSteps()
    const jpeg = await prepareTrayImage(fileOf(fixture(name), name, type), steps)
    expect(jpeg).toBe(JPEG)
    expect(steps.decodes).toEqual([size])
    expect(steps.encodes).toEqual([[...size, 0.85]])
    expect(steps.closed).toBe(1)
  })

  it('leaves a format it cannot size to the decoder, as a 1024 square', async () => {
    const steps = fakeSteps()
    await prepareTrayImage(fileOf(bytes(0, 0, 1, 0, 1, 0, 32, 32), 'icon.ico', 'image/x-icon'), steps)
    expect(steps.decodes).toEqual([[1024, 1024]])
  })

  it('keeps the canvas within bounds when the decoder ignored the size asked for', async () => {
    const steps = fakeSteps({ decoded: { width: 4000, height: 3000 } })
    await prepareTrayImage(fileOf(fixture('photo-4000x3000.jpg')), steps)
    expect(steps.encodes).toEqual([[1024, 768, 0.85]])
  })

  it('accepts a file of exactly 10,485,760 bytes and refuses one byte more', async () => {
    const steps = fakeSteps()
    await expect(prepareTrayImage(fileOf(padded(pngHeader(800, 600), 10_485_760)), steps)).resolves.toBe(JPEG)
    await expect(prepareTrayImage(fileOf(padded(pngHeader(800, 600), 10_485_761)), steps)).rejects.toThrow(
      new ImageUploadError(M.tooLarge),
    )
    expect(steps.decodes).toHaveLength(1)
  })

  it('accepts 50 megapixels and refuses more, however small the file', async () => {
    await expect(prepareTrayImage(fileOf(pngHeader(10_000, 5_000)), fakeSteps())).resolves.toBe(JPEG)
    await expect(prepareTrayImage(fileOf(pngHeader(10_000, 6_000)), fakeSteps())).rejects.toThrow(M.tooManyPixels)
  })
})

describe('prepareTrayImage refusals', () => {
  const svgText = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>')
  const cases = [
    ['an SVG file named as a PNG', () => fileOf(svgText, 'photo.png', 'image/png'), M.svg],
    ['a file the system calls an SVG', () => fileOf(fixture('drawing-500x300.png'), 'x.svg', 'image/svg+xml'), M.svg],
    ['a text file', () => fileOf(new TextEncoder().encode('shopping list'), 'list.txt', 'text/plain'), M.notImage],
    ['a file of no known type', () => fileOf(new Uint8Array(40), 'blob'), M.notImage],
    ['a PNG cut off before its IHDR chunk', () => fileOf(fixture('drawing-500x300.png').subarray(0, 12), 'a.png', 'image/png'), M.unreadable],
    ['a JPEG without a frame', () => fileOf(fixture('photo-4000x3000.jpg').subarray(0, 100), 'a.jpg', 'image/jpeg'), M.unreadable],
    [
      'a file that cannot be read',
      () => ({ size: 10, type: 'image/png', slice: () => ({ arrayBuffer: () => Promise.reject(new Error('gone')) }) }),
      M.unreadable,
    ],
  ]

  it.each(cases)('%s', async (_, makeFile, message) => {
    const steps = fakeSteps()
    const failure = await prepareTrayImage(makeFile(), steps).catch((e) => e)
    expect(failure).toBeInstanceOf(ImageUploadError)
    expect(failure.message).toBe(message)
    expect(steps.decodes).toEqual([])
  })
})

describe('prepareTrayImage when decoding or encoding fails', () => {
  it.each([
    ['the decoder throws', { decodeError: new DOMException('bad data', 'InvalidStateError') }, 0],
    ['the decoder gives nothing', { decoded: null }, 0],
    ['the canvas has no 2D context or no output', { encoded: null }, 1],
    ['the encoder throws', { encodeError: new Error('tainted') }, 1],
    ['the output is not a JPEG', { encoded: Uint8Array.of(0x89, 0x50, 0x4e, 0x47) }, 1],
    ['the output is only a JPEG signature', { encoded: Uint8Array.of(0xff, 0xd8, 0xff) }, 1],
  ])('%s: unreadable, bitmap released', async (_, script, closed) => {
    const steps = fakeSteps(script)
    await expect(prepareTrayImage(fileOf(fixture('drawing-500x300.png')), steps)).rejects.toThrow(
      new ImageUploadError(M.unreadable),
    )
    expect(steps.closed).toBe(closed)
  })
})
