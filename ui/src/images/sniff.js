// Recognising an image file from its first bytes and reading its displayed pixel size without
// decoding it, so that oversized or disguised files are refused before the decoder sees them.
//
// The answer is one of
//   { format, width, height }        size as displayed (after the file's own rotation)
//   { format, unreadable: true }     the format is known but its size could not be read
//   { format: 'svg' }
//   null                             not recognised

const WINDOW = 65_536
const SVG_HEAD = 4096
const HEIF_META_LIMIT = 4_194_304
const HEIF_BRANDS = new Set(['heic', 'heix', 'heim', 'heis', 'hevc', 'hevx', 'mif1', 'msf1', 'avif', 'avis'])
const BMP_HEADER_SIZES = new Set([12, 40, 52, 56, 64, 108, 124])

// Reads a file through one window of bytes; a read outside it loads a new window from the
// wanted offset. A read that runs past the end of the file answers null.
export function createFileWindow(file) {
  const size = file.size
  let start = 0
  let bytes = null

  async function load(offset, length) {
    const end = Math.min(size, offset + length)
    bytes = new Uint8Array(await file.slice(offset, end).arrayBuffer())
    start = offset
  }

  return {
    size,
    async read(offset, length) {
      if (offset < 0 || length < 0 || offset + length > size) return null
      if (bytes === null || offset < start || offset + length > start + bytes.length) {
        await load(offset, Math.max(length, WINDOW))
      }
      return bytes.subarray(offset - start, offset - start + length)
    },
    async head() {
      return (await this.read(0, Math.min(size, WINDOW))) ?? new Uint8Array(0)
    },
  }
}

const ascii = (bytes, at, text) => {
  if (at + text.length > bytes.length) return false
  for (let i = 0; i < text.length; i++) if (bytes[at + i] !== text.charCodeAt(i)) return false
  return true
}
const be16 = (b, i) => (b[i] << 8) | b[i + 1]
const be32 = (b, i) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0
const le16 = (b, i) => b[i] | (b[i + 1] << 8)
const le24 = (b, i) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16)
const le32 = (b, i) => (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)) >>> 0
const le32signed = (b, i) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)

const unreadable = (format) => ({ format, unreadable: true })
const sized = (format, width, height) =>
  width > 0 && height > 0 ? { format, width, height } : unreadable(format)

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]

function png(head) {
  if (head.length < 24 || !ascii(head, 12, 'IHDR')) return unreadable('png')
  return sized('png', be32(head, 16), be32(head, 20))
}

// EXIF orientation from the payload of an APP1 segment; 1 when it has none.
export function exifOrientation(payload) {
  if (!payload || payload.length < 14 || !ascii(payload, 0, 'Exif') || payload[4] !== 0 || payload[5] !== 0) return 1
  const little = payload[6] === 0x49 && payload[7] === 0x49
  const u16 = (i) => (little ? le16(payload, i) : be16(payload, i))
  const u32 = (i) => (little ? le32(payload, i) : be32(payload, i))
  const dir = 6 + u32(10)
  if (dir + 2 > payload.length) return 1
  const count = u16(dir)
  if (dir + 2 + count * 12 > payload.length) return 1
  for (let k = 0; k < count; k++) {
    const entry = dir + 2 + k * 12
    if (u16(entry) === 0x0112) return u16(entry + 8)
  }
  return 1
}

async function jpeg(reader) {
  let orientation = 1
  let at = 2
  for (;;) {
    const seg = await reader.read(at, 4)
    if (!seg || seg[0] !== 0xff) return unreadable('jpeg')
    const marker = seg[1]
    if (marker === 0xff) {
      at += 1
      continue
    }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2
      continue
    }
    if (marker === 0xd9 || marker === 0xda) return unreadable('jpeg')
    const length = be16(seg, 2)
    if (length < 2) return unreadable('jpeg')
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      const frame = await reader.read(at, 9)
      if (!frame) return unreadable('jpeg')
      const height = be16(frame, 5)
      const width = be16(frame, 7)
      const turned = orientation >= 5 && orientation <= 8
      return turned ? sized('jpeg', height, width) : sized('jpeg', width, height)
    }
    if (marker === 0xe1) orientation = exifOrientation(await reader.read(at + 4, length - 2))
    at += 2 + length
  }
}

function gif(head) {
  if (head.length < 10) return unreadable('gif')
  return sized('gif', le16(head, 6), le16(head, 8))
}

function webp(head) {
  if (ascii(head, 12, 'VP8 ') && head.length >= 30) {
    return sized('webp', le16(head, 26) & 0x3fff, le16(head, 28) & 0x3fff)
  }
  if (ascii(head, 12, 'VP8L') && head.length >= 25 && head[20] === 0x2f) {
    const b = le32(head, 21)
    return sized('webp', (b & 0x3fff) + 1, ((b >>> 14) & 0x3fff) + 1)
  }
  if (ascii(head, 12, 'VP8X') && head.length >= 30) {
    return sized('webp', le24(head, 24) + 1, le24(head, 27) + 1)
  }
  return unreadable('webp')
}

function bmp(head) {
  if (head.length < 26) return undefined
  const headerSize = le32signed(head, 14)
  if (!BMP_HEADER_SIZES.has(headerSize)) return undefined
  if (headerSize === 12) return sized('bmp', le16(head, 18), le16(head, 20))
  return sized('bmp', Math.abs(le32signed(head, 18)), Math.abs(le32signed(head, 22)))
}

// One ISO box header at `at` of `bytes`, in a level that ends at `end` (the bytes may hold only
// the header): { type, body, next }, or null when the header is cut off or its size impossible.
function boxAt(bytes, at, end) {
  const available = Math.min(end, bytes.length)
  if (at + 8 > available) return null
  let size = be32(bytes, at)
  const type = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7])
  let header = 8
  if (size === 1) {
    if (at + 16 > available) return null
    size = be32(bytes, at + 8) * 2 ** 32 + be32(bytes, at + 12)
    header = 16
  } else if (size === 0) {
    size = end - at
  }
  if (size < header || at + size > end) return null
  return { type, body: at + header, next: at + size }
}

// Walks the boxes of one level of the "meta" contents; a bad size ends only that level.
function* boxes(bytes, from, end) {
  let at = from
  while (at < end) {
    const box = boxAt(bytes, at, end)
    if (!box) return
    yield box
    at = box.next
  }
}

function heifSizeFromMeta(meta) {
  let best = null
  let rotation = 0
  for (const iprp of boxes(meta, 4, meta.length)) {
    if (iprp.type !== 'iprp') continue
    for (const ipco of boxes(meta, iprp.body, iprp.next)) {
      if (ipco.type !== 'ipco') continue
      for (const prop of boxes(meta, ipco.body, ipco.next)) {
        const contentLength = prop.next - prop.body
        if (prop.type === 'ispe' && contentLength >= 12) {
          const width = be32(meta, prop.body + 4)
          const height = be32(meta, prop.body + 8)
          if (best === null || width * height > best.width * best.height) best = { width, height }
        } else if (prop.type === 'irot' && contentLength >= 1) {
          rotation = meta[prop.body] & 3
        }
      }
    }
  }
  if (best === null) return unreadable('heif')
  const turned = rotation === 1 || rotation === 3
  return turned ? sized('heif', best.height, best.width) : sized('heif', best.width, best.height)
}

async function heif(reader) {
  let at = 0
  while (at < reader.size) {
    const rest = reader.size - at
    const box = boxAt((await reader.read(at, Math.min(16, rest))) ?? new Uint8Array(0), 0, rest)
    if (!box) return unreadable('heif')
    if (box.type === 'meta') {
      if (box.next > HEIF_META_LIMIT) return unreadable('heif')
      const meta = await reader.read(at + box.body, box.next - box.body)
      return meta ? heifSizeFromMeta(meta) : unreadable('heif')
    }
    at += box.next
  }
  return unreadable('heif')
}

function isSvg(head) {
  let text = new TextDecoder('utf-8').decode(head.subarray(0, SVG_HEAD))
  if (text.startsWith('\ufeff')) text = text.slice(1)
  text = text.trimStart()
  return text.startsWith('<') && /<svg[\s>/]/i.test(text)
}

export async function sniffImage(file) {
  const reader = createFileWindow(file)
  const head = await reader.head()

  if (head.length >= 8 && PNG_SIGNATURE.every((b, i) => head[i] === b)) return png(head)
  if (head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return jpeg(reader)
  if (ascii(head, 0, 'GIF87a') || ascii(head, 0, 'GIF89a')) return gif(head)
  if (ascii(head, 0, 'RIFF') && ascii(head, 8, 'WEBP')) return webp(head)
  if (ascii(head, 4, 'ftyp') && head.length >= 12 && HEIF_BRANDS.has(String.fromCharCode(...head.subarray(8, 12)))) {
    return heif(reader)
  }
  if (ascii(head, 0, 'BM')) {
    const info = bmp(head)
    if (info) return info
  }
  if (isSvg(head)) return { format: 'svg' }
  return null
}
