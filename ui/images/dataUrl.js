// The tray image reaches the stylesheet only as a data address written here from its bytes:
// base64 has no quote, bracket or backslash, so the address cannot break out of url("...").

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
const JPEG_PREFIX = 'data:image/jpeg;base64,'
const JPEG_ADDRESS = /^data:image\/jpeg;base64,[A-Za-z0-9+/]*={0,2}$/

export const unreadableImageMessage = 'The image could not be read.'

export function base64(bytes) {
  const pieces = []
  const CHUNK = 3 * 4096
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const end = Math.min(bytes.length, start + CHUNK)
    let piece = ''
    for (let i = start; i < end; i += 3) {
      const a = bytes[i]
      const b = i + 1 < end ? bytes[i + 1] : 0
      const c = i + 2 < end ? bytes[i + 2] : 0
      piece += ALPHABET[a >> 2] + ALPHABET[((a & 3) << 4) | (b >> 4)]
      piece += i + 1 < end ? ALPHABET[((b & 15) << 2) | (c >> 6)] : '='
      piece += i + 2 < end ? ALPHABET[c & 63] : '='
    }
    pieces.push(piece)
  }
  return pieces.join('')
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
