import { describe, expect, it } from 'vitest'
import { base64, jpegDataUrl, trayImageCss } from './dataUrl.js'

const text = (s) => new TextEncoder().encode(s)

describe('base64', () => {
  it.each([
    ['', ''],
    ['f', 'Zg=='],
    ['fo', 'Zm8='],
    ['foo', 'Zm9v'],
    ['foob', 'Zm9vYg=='],
    ['fooba', 'Zm9vYmE='],
    ['foobar', 'Zm9vYmFy'],
  ])('of %j is %j', (input, expected) => {
    expect(base64(text(input))).toBe(expected)
  })

  it('agrees with the platform encoder on every byte value and across chunk boundaries', () => {
    for (const length of [255, 256, 257, 12_288, 12_289, 12_290, 40_000]) {
      const data = Uint8Array.from({ length }, (_, i) => (i * 7 + (i >> 8)) & 255)
      expect(base64(data), `length ${length}`).toBe(Buffer.from(data).toString('base64'))
    }
  })
})

describe('jpegDataUrl', () => {
  it('writes the bytes as a JPEG data address', () => {
    expect(jpegDataUrl(Uint8Array.of(0xff, 0xd8, 0xff, 0xe0))).toBe('data:image/jpeg;base64,/9j/4A==')
    expect(jpegDataUrl(Uint8Array.of(0xff, 0xd8, 0xff).buffer)).toBe('data:image/jpeg;base64,/9j/')
  })

  it.each([['a text', '/9j/'], ['nothing', undefined], ['a plain list', [255, 216]]])('refuses %s', (_, value) => {
    expect(() => jpegDataUrl(value)).toThrow('The image could not be read.')
  })
})

describe('trayImageCss', () => {
  it('quotes an address written by jpegDataUrl', () => {
    const address = jpegDataUrl(Uint8Array.of(0xff, 0xd8, 0xff, 0xfe, 0x3e))
    expect(trayImageCss(address)).toBe(`url("${address}")`)
  })

  it.each([
    'data:image/jpeg;base64,/9j/"); background: url(https://example.test/x',
    'data:image/svg+xml;base64,PHN2Zz4=',
    'https://example.test/tray.jpg',
    'data:image/jpeg;base64,/9j/\\',
    'data:image/jpeg;base64,/9j/\n',
    null,
  ])('refuses %j', (value) => {
    expect(trayImageCss(value)).toBeNull()
  })
})
