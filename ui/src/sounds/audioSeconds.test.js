import { describe, expect, it } from 'vitest'
import { audioSeconds } from './audioSeconds.js'
import { chunk, fmtBody, id3, mp3, wav, xing } from '../../tests/soundBytes.js'

const fmt = chunk('fmt ', fmtBody()) // 176,400 bytes a second
const data = (size, body = []) => ['d', 'a', 't', 'a'].map((c) => c.charCodeAt(0)).concat(
  [size & 255, (size >>> 8) & 255, (size >>> 16) & 255, (size >>> 24) & 255], body)

describe('audioSeconds of WAV files', () => {
  it.each([
    ['fmt then data', wav(fmt, data(352800, new Array(400000).fill(0))), 2],
    ['the data size, not more than the bytes that are there', wav(fmt, data(352800, new Array(17640).fill(0))), 0.1],
    ['an odd-sized chunk before fmt, with its pad byte', wav(chunk('LIST', [1, 2, 3]), fmt, data(17640, new Array(17640).fill(0))), 0.1],
    ['an odd-sized chunk between fmt and data', wav(fmt, chunk('junk', [9]), data(1764, new Array(1764).fill(0))), 0.01],
    ['no fmt chunk at all', wav(data(1764, new Array(1764).fill(0))), null],
    ['data before fmt', wav(data(4, [0, 0, 0, 0]), fmt), null],
    ['a fmt chunk cut short before its byte rate', wav(chunk('fmt ', [1, 0, 2, 0, 0x44, 0xac, 0, 0, 0x10])), null],
    ['a byte rate of zero', wav(chunk('fmt ', fmtBody({ rate: 0 })), data(4, [0, 0, 0, 0])), null],
    ['no data chunk', wav(fmt, chunk('LIST', [1, 2])), null],
    ['a chunk header cut off at the end', Uint8Array.from([...wav(fmt), 0x64, 0x61, 0x74]), null],
  ])('%s', (_, bytes, seconds) => {
    const answer = audioSeconds(bytes)
    if (seconds === null) expect(answer).toBeNull()
    else expect(answer).toBeCloseTo(seconds, 9)
  })

  it('takes an ArrayBuffer too', () => {
    expect(audioSeconds(wav(fmt, data(176400, new Array(176400).fill(0))).buffer)).toBe(1)
  })
})

describe('audioSeconds of MP3 files', () => {
  const cbr = (options = {}) => mp3({ length: 16000, ...options }) // 1 s at 128 kbit/s
  it.each([
    ['a constant bit rate: bytes × 8 / bit rate', cbr(), 1],
    ['an ID3v2 tag in front', cbr({ tag: id3(257) }), 1],
    ['an ID3v2 tag with a footer', cbr({ tag: id3(300, { footer: true }) }), 1],
    ['a Xing frame count', mp3({ after: xing(1000) }), (1000 * 1152) / 44100],
    ['an Info frame count behind an ID3 tag', mp3({ tag: id3(20), after: xing(100, { name: 'Info' }) }), (100 * 1152) / 44100],
    ['a Xing header without the frame count flag falls back to the bit rate',
      mp3({ after: xing(1000, { flags: 6 }), length: 16000 }), 1],
    ['a Xing header that does not fit falls back to the bit rate',
      Uint8Array.from([...mp3({ length: 36 }), 0x58, 0x69, 0x6e, 0x67, 0, 0, 0, 1]), (44 * 8) / 128000],
    ['a Xing name in the wrong place is not a Xing header', mp3({ sideInfo: 17, after: xing(1000), length: 16000 }), 1],
    ['MPEG-1 mono: 17 bytes of side information', mp3({ header: { mono: true }, sideInfo: 17, after: xing(441) }), (441 * 1152) / 44100],
    ['MPEG-2 stereo: 576 samples a frame at 22,050 Hz', mp3({ header: { version: 'mpeg2', bitRate: 8 }, sideInfo: 17, after: xing(441) }),
      (441 * 576) / 22050],
    ['MPEG-2 mono: 9 bytes of side information', mp3({ header: { version: 'mpeg2', mono: true, sampleRate: 2 }, sideInfo: 9, after: xing(100) }),
      (100 * 576) / 16000],
    ['MPEG-2.5 at 8,000 Hz', mp3({ header: { version: 'mpeg25', sampleRate: 2 }, sideInfo: 17, after: xing(125) }), (125 * 576) / 8000],
    ['MPEG-2 bit rates for the fallback (index 8 = 64 kbit/s)', mp3({ header: { version: 'mpeg2', bitRate: 8 }, length: 8000 }), 1],
    ['a 61-second header', mp3({ tag: id3(40), after: xing(2336) }), (2336 * 1152) / 44100],
  ])('%s', (_, bytes, seconds) => {
    expect(audioSeconds(bytes)).toBeCloseTo(seconds, 9)
  })

  it.each([
    ['no bytes', new Uint8Array(0)],
    ['three bytes of a frame header', Uint8Array.of(0xff, 0xfb, 0x90)],
    ['an ID3 tag reaching past the end', Uint8Array.from(id3(40).slice(0, 20))],
    ['an ID3 tag with something else behind it', Uint8Array.from([...id3(10), 0x00, 0xff, 0xfb, 0x90, 0x40])],
    ['no frame sync at the start', Uint8Array.from([0x00, ...mp3()])],
    ['only 11 sync bits', mp3({ header: {} }).map((b, i) => (i === 1 ? 0xcb : b))],
    ['Layer II', mp3({ header: { layer: 2 } })],
    ['the reserved version', mp3({ header: { version: 'reserved' } })],
    ['the free bit rate', mp3({ header: { bitRate: 0 } })],
    ['bit rate index 15', mp3({ header: { bitRate: 15 } })],
    ['sample rate index 3', mp3({ header: { sampleRate: 3 } })],
    ['a RIFF file that is not WAVE', Uint8Array.of(...[0x52, 0x49, 0x46, 0x46], 0, 0, 0, 0, ...[0x41, 0x56, 0x49, 0x20])],
    ['text', new TextEncoder().encode('just some text, not a sound')],
  ])('none for %s', (_, bytes) => {
    expect(audioSeconds(bytes)).toBeNull()
  })
})
