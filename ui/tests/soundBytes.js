// Small WAV and MP3 files built byte by byte: only the headers that a length reader looks at,
// so each fixture shows one case.

const ascii = (s) => Array.from(s, (c) => c.charCodeAt(0))
const le32 = (n) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255]
const le16 = (n) => [n & 255, (n >>> 8) & 255]
const be32 = (n) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255]

// A chunk: id, declared size (defaults to the body's), body bytes, and its pad byte when odd.
export function chunk(id, body, size = body.length) {
  return [...ascii(id), ...le32(size), ...body, ...(body.length % 2 ? [0] : [])]
}

export function fmtBody({ channels = 2, rate = 44100, bits = 16 } = {}) {
  const block = (channels * bits) / 8
  return [...le16(1), ...le16(channels), ...le32(rate), ...le32(rate * block), ...le16(block), ...le16(bits)]
}

// RIFF/WAVE around the given chunks (arrays of bytes).
export function wav(...chunks) {
  const body = chunks.flat()
  return Uint8Array.from([...ascii('RIFF'), ...le32(4 + body.length), ...ascii('WAVE'), ...body])
}

// A playable 16-bit PCM WAV: `seconds` of a sine at `frequency`.
export function toneWav({ seconds, rate = 8000, frequency = 440, channels = 1 }) {
  const frames = Math.round(seconds * rate)
  const data = new Uint8Array(frames * channels * 2)
  const view = new DataView(data.buffer)
  for (let i = 0; i < frames; i++) {
    const value = Math.round(12000 * Math.sin((2 * Math.PI * frequency * i) / rate))
    for (let c = 0; c < channels; c++) view.setInt16((i * channels + c) * 2, value, true)
  }
  const head = wav(chunk('fmt ', fmtBody({ channels, rate })), [...ascii('data'), ...le32(data.length)])
  const out = new Uint8Array(head.length + data.length)
  out.set(head)
  out.set(data, head.length)
  return out
}

// An ID3v2 tag header with a synchsafe size and the given flags, and that many bytes of body.
export function id3(size, { footer = false } = {}) {
  const safe = [(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127]
  return [...ascii('ID3'), 3, 0, footer ? 0x10 : 0, ...safe, ...new Array(size + (footer ? 10 : 0)).fill(0)]
}

const VERSION_BITS = { mpeg1: 3, mpeg2: 2, mpeg25: 0, reserved: 1 }

// An MPEG audio frame header (4 bytes).
export function frameHeader({ version = 'mpeg1', layer = 3, bitRate = 9, sampleRate = 0, mono = false } = {}) {
  const layerBits = 4 - layer
  return [0xff, 0xe0 | (VERSION_BITS[version] << 3) | (layerBits << 1) | 1, (bitRate << 4) | (sampleRate << 2),
    mono ? 0xc0 : 0x40]
}

// A Xing or Info header of `frames` frames (flags bit 0 = the frame count is there).
export function xing(frames, { name = 'Xing', flags = 1 } = {}) {
  return [...ascii(name), ...be32(flags), ...be32(frames)]
}

// A first frame: header, zeroed side information of `sideInfo` bytes, then `after`, then padding.
export function mp3({ tag = [], header = {}, sideInfo = 32, after = [], length = 417 } = {}) {
  const frame = [...frameHeader(header), ...new Array(sideInfo).fill(0), ...after]
  while (frame.length < length) frame.push(0)
  return Uint8Array.from([...tag, ...frame])
}
