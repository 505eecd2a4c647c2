// The length of a WAV or MP3 file as its headers tell it, without decoding: a user's sound
// that says it is too long is refused before the web view spends time decoding it.

const text = (bytes, at, length) => String.fromCharCode(...bytes.subarray(at, at + length))
const le32 = (bytes, at) => (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0
const be32 = (bytes, at) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0

function wavSeconds(bytes) {
  let byteRate = 0
  let at = 12
  while (at + 8 <= bytes.length) {
    const id = text(bytes, at, 4)
    const size = le32(bytes, at + 4)
    const body = at + 8
    if (id === 'fmt ' && body + 12 <= bytes.length) byteRate = le32(bytes, body + 8)
    if (id === 'data') {
      if (byteRate <= 0) return null
      return Math.min(size, bytes.length - body) / byteRate
    }
    at = body + size + (size % 2)
  }
  return null
}

// Layer III bit rates in kbit/s by index; 0 (free) and 15 are not usable.
const MPEG1_BIT_RATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0]
const MPEG2_BIT_RATES = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0]
const SAMPLE_RATES = {
  mpeg1: [44100, 48000, 32000],
  mpeg2: [22050, 24000, 16000],
  mpeg25: [11025, 12000, 8000],
}
// The version bits of the frame header; 1 is reserved.
const VERSIONS = ['mpeg25', null, 'mpeg2', 'mpeg1']

function mp3Seconds(bytes) {
  let at = 0
  if (bytes.length >= 10 && text(bytes, 0, 3) === 'ID3') {
    const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f)
    at = 10 + size + (bytes[5] & 0x10 ? 10 : 0)
  }
  if (at + 4 > bytes.length || bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) return null
  const version = VERSIONS[(bytes[at + 1] >> 3) & 3]
  const layer = (bytes[at + 1] >> 1) & 3
  const bitRateIndex = bytes[at + 2] >> 4
  const sampleRateIndex = (bytes[at + 2] >> 2) & 3
  const mono = bytes[at + 3] >> 6 === 3
  if (!version || layer !== 1 || sampleRateIndex === 3) return null
  const kbits = (version === 'mpeg1' ? MPEG1_BIT_RATES : MPEG2_BIT_RATES)[bitRateIndex]
  if (!kbits) return null
  const sampleRate = SAMPLE_RATES[version][sampleRateIndex]
  const samplesPerFrame = version === 'mpeg1' ? 1152 : 576
  const sideInfo = version === 'mpeg1' ? (mono ? 17 : 32) : mono ? 9 : 17
  const tag = at + 4 + sideInfo
  if (tag + 12 <= bytes.length) {
    const name = text(bytes, tag, 4)
    if ((name === 'Xing' || name === 'Info') && be32(bytes, tag + 4) & 1) {
      return (be32(bytes, tag + 8) * samplesPerFrame) / sampleRate
    }
  }
  return ((bytes.length - at) * 8) / (kbits * 1000)
}

// Seconds, or null when the headers do not tell. Takes a Uint8Array or an ArrayBuffer.
export function audioSeconds(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input)
  if (bytes.length >= 12 && text(bytes, 0, 4) === 'RIFF' && text(bytes, 8, 4) === 'WAVE') return wavSeconds(bytes)
  return mp3Seconds(bytes)
}
