import { describe, expect, it } from 'vitest'
import { exifOrientation, sniffImage } from './sniff.js'
import {
  be32,
  bigBox,
  box,
  bytes,
  exif,
  fileOf,
  fixture,
  frame,
  ftyp,
  fullBox,
  heifMeta,
  irot,
  ispe,
  jpegStart,
  le16,
  le32,
  openBox,
  scan,
  segment,
} from '../../tests/imageBytes.js'

const sniff = (data) => sniffImage(fileOf(data))

describe('sniffImage on files written by real encoders', () => {
  it.each([
    ['drawing-500x300.png', { format: 'png', width: 500, height: 300 }],
    ['photo-4000x3000.jpg', { format: 'jpeg', width: 4000, height: 3000 }],
    ['photo-4000x3000-orientation6.jpg', { format: 'jpeg', width: 3000, height: 4000 }],
    ['small-40x30-orientation8-motorola.jpg', { format: 'jpeg', width: 30, height: 40 }],
    ['small-40x30-orientation3.jpg', { format: 'jpeg', width: 40, height: 30 }],
    ['progressive-40x30.jpg', { format: 'jpeg', width: 40, height: 30 }],
    ['anim-64x48.gif', { format: 'gif', width: 64, height: 48 }],
    ['old-64x48.gif', { format: 'gif', width: 64, height: 48 }],
    ['lossy-64x48.webp', { format: 'webp', width: 64, height: 48 }],
    ['lossless-64x48.webp', { format: 'webp', width: 64, height: 48 }],
    ['extended-64x48.webp', { format: 'webp', width: 64, height: 48 }],
    ['photo-700x500.heic', { format: 'heif', width: 700, height: 500 }],
    ['photo-64x48.avif', { format: 'heif', width: 64, height: 48 }],
    ['core-64x48.bmp', { format: 'bmp', width: 64, height: 48 }],
    ['info-64x48.bmp', { format: 'bmp', width: 64, height: 48 }],
    ['v5-64x48.bmp', { format: 'bmp', width: 64, height: 48 }],
    ['drawing.svg', { format: 'svg' }],
  ])('%s', async (name, expected) => {
    expect(await sniff(fixture(name))).toEqual(expected)
  })

  // Where each file is cut: the size must not be guessed from what is left.
  it.each([
    ['drawing-500x300.png', 8, 'png'],
    ['drawing-500x300.png', 23, 'png'],
    ['photo-4000x3000.jpg', 20, 'jpeg'],
    ['progressive-40x30.jpg', 3, 'jpeg'],
    ['anim-64x48.gif', 9, 'gif'],
    ['lossy-64x48.webp', 29, 'webp'],
    ['lossless-64x48.webp', 24, 'webp'],
    ['extended-64x48.webp', 29, 'webp'],
    ['photo-700x500.heic', 100, 'heif'],
    ['photo-64x48.avif', 40, 'heif'],
  ])('%s cut after %i bytes is an unreadable %s', async (name, length, format) => {
    expect(await sniff(fixture(name).subarray(0, length))).toEqual({ format, unreadable: true })
  })

  it('does not take a cut-off bitmap for one', async () => {
    expect(await sniff(fixture('info-64x48.bmp').subarray(0, 25))).toBeNull()
  })
})

describe('sniffImage on hand-made headers', () => {
  const png = (chunk, w, h) => bytes(0x89, 'PNG\r\n', 0x1a, '\n', be32(13), chunk, be32(w), be32(h), 8, 2, 0, 0, 0)
  const webpHead = (tag, ...rest) => bytes('RIFF', be32(0), 'WEBP', tag, ...rest)

  it.each([
    ['PNG without IHDR first', png('IDAT', 5, 5), { format: 'png', unreadable: true }],
    ['PNG of width 0', png('IHDR', 0, 5), { format: 'png', unreadable: true }],
    ['PNG signature damaged', bytes(0x89, 'PNG\r\n', 0x1a, 0x0d, new Uint8Array(20)), null],
    ['GIF of height 0', bytes('GIF89a', le16(7), le16(0)), { format: 'gif', unreadable: true }],
    ['GIF of another version', bytes('GIF88a', le16(7), le16(7)), null],
    [
      'lossless WebP without its signature byte',
      webpHead('VP8L', le32(5), 0x2e, le32(0x00ffffff)),
      { format: 'webp', unreadable: true },
    ],
    ['WebP of an unknown kind', webpHead('VP8Q', new Uint8Array(20)), { format: 'webp', unreadable: true }],
    ['RIFF that is not WebP', bytes('RIFF', be32(0), 'WAVE', new Uint8Array(20)), null],
    [
      'bitmap written top-down (negative height)',
      bytes('BM', new Uint8Array(12), le32(40), le32(300), le32(-200 >>> 0), new Uint8Array(4)),
      { format: 'bmp', width: 300, height: 200 },
    ],
    [
      'bitmap with an unknown header size',
      bytes('BM', new Uint8Array(12), le32(41), le32(300), le32(200), new Uint8Array(4)),
      null,
    ],
    [
      'bitmap with a 12-byte header of width 0',
      bytes('BM', new Uint8Array(12), le32(12), le16(0), le16(9), new Uint8Array(6)),
      { format: 'bmp', unreadable: true },
    ],
    ['plain text', bytes('Dear diary, today I rolled a 20.'), null],
    ['an empty file', new Uint8Array(0), null],
  ])('%s', async (_, data, expected) => {
    expect(await sniff(data)).toEqual(expected)
  })
})

describe('sniffImage walking JPEG markers', () => {
  const app = (n, size) => segment(0xe0 + n, new Uint8Array(size))

  it.each([
    ['fill bytes and restart markers before the frame', bytes(jpegStart(), 0xff, 0xff, 0xff, 0xd3, 0xff, 0x01, frame(33, 22)), { width: 33, height: 22 }],
    ['a huffman table that looks like a frame marker', bytes(jpegStart(), segment(0xc4, new Uint8Array(30)), frame(7, 9, 0xc2)), { width: 7, height: 9 }],
    ['the frame lies beyond the first window', bytes(jpegStart(), app(2, 65_000), app(3, 65_000), frame(640, 480)), { width: 640, height: 480 }],
    ['orientation 6 turns the size', bytes(jpegStart(), segment(0xe1, exif([[0x0112, 6]])), frame(40, 30)), { width: 30, height: 40 }],
    ['big-endian orientation 5', bytes(jpegStart(), segment(0xe1, exif([[0x0112, 5]], { little: false })), frame(40, 30)), { width: 30, height: 40 }],
    ['orientation 4 only mirrors', bytes(jpegStart(), segment(0xe1, exif([[0x0112, 4]])), frame(40, 30)), { width: 40, height: 30 }],
    ['orientation after the frame is too late', bytes(jpegStart(), frame(40, 30), segment(0xe1, exif([[0x0112, 6]]))), { width: 40, height: 30 }],
  ])('%s', async (_, data, size) => {
    expect(await sniff(data)).toEqual({ format: 'jpeg', ...size })
  })

  it.each([
    ['start of scan before a frame', bytes(jpegStart(), app(0, 14), scan(), frame(40, 30))],
    ['end of image before a frame', bytes(jpegStart(), 0xff, 0xd9)],
    ['a segment length below 2', bytes(jpegStart(), 0xff, 0xe0, be32(0x00010000))],
    ['garbage where a marker should be', bytes(jpegStart(), app(0, 4), 0x00, 0xe0, 0, 16, new Uint8Array(16))],
    ['a frame cut before its size', bytes(jpegStart(), 0xff, 0xc0, 0, 17, 8, 0, 30)],
    ['a frame of height 0', bytes(jpegStart(), frame(40, 0))],
    ['a segment running past the end', bytes(jpegStart(), 0xff, 0xe0, 0xff, 0xf0, new Uint8Array(10))],
  ])('%s is unreadable', async (_, data) => {
    expect(await sniff(data)).toEqual({ format: 'jpeg', unreadable: true })
  })
})

describe('exifOrientation', () => {
  it.each([
    ['little-endian', exif([[0x0112, 6]]), 6],
    ['big-endian', exif([[0x0112, 8]], { little: false }), 8],
    ['the first orientation entry counts', exif([[0x0100, 99], [0x0112, 3], [0x0112, 7]]), 3],
    ['a directory further on', exif([[0x0112, 6]], { dirOffset: 20 }), 6],
    ['no orientation entry', exif([[0x0100, 6]]), 1],
    ['entries that run past the payload', exif([[0x0112, 6]], { count: 2 }), 1],
    ['a directory outside the payload', bytes(exif([]).subarray(0, 10), le32(4000)), 1],
    ['not EXIF', bytes('Exig', 0, 0, exif([[0x0112, 6]]).subarray(6)), 1],
    ['EXIF without its two zero bytes', bytes('Exif', 0, 1, exif([[0x0112, 6]]).subarray(6)), 1],
    ['too short', bytes('Exif', 0, 0, 'II', 42, 0, 8), 1],
    ['nothing', null, 1],
  ])('%s', (_, payload, expected) => {
    expect(exifOrientation(payload)).toBe(expected)
  })
})

describe('sniffImage walking HEIF boxes', () => {
  const heif = (...boxes) => sniff(bytes(ftyp(), ...boxes))

  it.each([
    ['the largest image property wins', [heifMeta(ispe(512, 512), ispe(4032, 3024), ispe(320, 240))], 4032, 3024],
    ['a tie goes to the first', [heifMeta(ispe(300, 200), ispe(200, 300))], 300, 200],
    ['a quarter turn swaps the sides', [heifMeta(ispe(400, 300), irot(1))], 300, 400],
    ['the last rotation counts', [heifMeta(ispe(400, 300), irot(1), irot(2))], 400, 300],
    ['three quarter turns with high bits set', [heifMeta(ispe(400, 300), irot(0xff))], 300, 400],
    ['boxes before the meta box are skipped', [box('free', new Uint8Array(70_000)), heifMeta(ispe(64, 48))], 64, 48],
    ['a 64-bit box size', [bigBox('mdat', new Uint8Array(10)), heifMeta(ispe(64, 48))], 64, 48],
    ['a meta box running to the end', [openBox('meta', be32(0), box('iprp', box('ipco', ispe(64, 48))))], 64, 48],
    [
      'properties found before a bad inner size still count',
      [fullBox('meta', box('iprp', box('ipco', ispe(64, 48)), bytes(be32(3), 'ipco')))],
      64,
      48,
    ],
    ['image properties with short content are skipped', [heifMeta(fullBox('ispe', be32(9)), ispe(64, 48))], 64, 48],
  ])('%s', async (_, boxes, width, height) => {
    expect(await heif(...boxes)).toEqual({ format: 'heif', width, height })
  })

  it.each([
    ['no meta box', [box('mdat', new Uint8Array(10))]],
    ['no image size property', [heifMeta(irot(1))]],
    ['a box smaller than its header', [bytes(be32(7), 'free'), heifMeta(ispe(64, 48))]],
    ['a box running past the end', [bytes(be32(100), 'free', new Uint8Array(10))]],
    ['a meta box over 4 MiB', [fullBox('meta', box('iprp', box('ipco', ispe(64, 48))), new Uint8Array(4_194_304))]],
    ['an image of width 0', [heifMeta(ispe(0, 48))]],
  ])('%s is unreadable', async (_, boxes) => {
    expect(await heif(...boxes)).toEqual({ format: 'heif', unreadable: true })
  })

  it('leaves files of other brands to the later tests', async () => {
    expect(await sniff(bytes(ftyp('mp42'), heifMeta(ispe(64, 48))))).toBeNull()
  })
})

describe('sniffImage recognising drawings', () => {
  it.each([
    ['<svg viewBox="0 0 1 1"/>', true],
    ['<?xml version="1.0"?>\n<!-- logo -->\n<svg>', true],
    ['\ufeff \n\t<SVG/>', true],
    ['<html><body><svg\nwidth="3"></svg>', true],
    ['<svgfont>', false],
    ['a drawing: <svg/>', false],
    ['<' + ' '.repeat(5000) + '<svg/>', false],
  ])('%j', async (text, isSvg) => {
    const result = await sniff(new TextEncoder().encode(text))
    expect(result).toEqual(isSvg ? { format: 'svg' } : null)
  })
})

describe('sniffImage reading', () => {
  it('passes on a failure to read the file', async () => {
    const broken = {
      size: 100,
      slice: () => ({ arrayBuffer: () => Promise.reject(new Error('the disk went away')) }),
    }
    await expect(sniffImage(broken)).rejects.toThrow('the disk went away')
  })

  it('reads only the windows it needs', async () => {
    const data = bytes(jpegStart(), segment(0xe2, new Uint8Array(65_000)), segment(0xe3, new Uint8Array(65_000)), frame(640, 480))
    const file = fileOf(data)
    const reads = []
    const watched = {
      size: file.size,
      slice: (start, end) => {
        reads.push([start, end])
        return file.slice(start, end)
      },
    }
    expect(await sniffImage(watched)).toEqual({ format: 'jpeg', width: 640, height: 480 })
    expect(reads).toEqual([
      [0, 65_536],
      [130_010, data.length], // the frame: the second segment's header still lay in the first window
    ])
  })
})
