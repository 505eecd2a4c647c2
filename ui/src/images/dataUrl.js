// The tray image reaches the stylesheet only as a data address written here from its bytes:
// base64 has no quote, bracket or backslash, so the address cannot break out of url("...").

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
const JPEG_PREFIX = 'data:image/jpeg;base64,'
const JPEG_ADDRESS = /^data:image\/jpeg;base64,[A-Za-z0-9+/]*={0,2}$/

export const unreadableImageMessage = 'The image could not be read.'

const CODES = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0))
const PAD = '='.charCodeAt(0)

// Writes the ASCII codes of the encoding into one buffer and decodes that once: a tray image
// of a few hundred kilobytes takes milliseconds, not the seconds of joining characters.
export function base64(bytes) {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4)
  const whole = bytes.length - (bytes.length % 3)
  let o = 0
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]
    out[o++] = CODES[n >> 18]
    out[o++] = CODES[(n >> 12) & 63]
    out[o++] = CODES[(n >> 6) & 63]
    out[o++] = CODES[n & 63]
  }
  const rest = bytes.length - whole
  if (rest > 0) {
    const n = (bytes[whole] << 16) | (rest === 2 ? bytes[whole + 1] << 8 : 0)
    out[o++] = CODES[n >> 18]
    out[o++] = CODES[(n >> 12) & 63]
    out[o++] = rest === 2 ? CODES[(n >> 6) & 63] : PAD
    out[o] = PAD
  }
  return new TextDecoder('ascii').decode(out)
}

export function jpegDataUrl(bytes) {
  let view
  if (bytes instanceof Uint8Array) view = bytes
  else if (bytes instanceof ArrayBuffer) view = new Uint8Array(bytes)
  else throw new Error(unreadableImageMessage)
  return JPEG_PREFIX + base64(view)
}

// The CSS value for a tray image address, or null for anything this module did not write.
export function trayImageCss(address) {
  return typeof address === 'string' && JPEG_ADDRESS.test(address) ? `url("${address}")` : null
}
