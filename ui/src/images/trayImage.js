// Turning a picture the user chose into the tray's background: check it from its header first
// (size, pixels, disguised drawings), then decode it once at the size it will be shown,
// upright, and store it as a JPEG.
import { sniffImage } from './sniff.js'
import { ImageUploadError, trayImageMessages } from './trayImageMessages.js'

export { ImageUploadError, trayImageMessages }

export const trayImageLimits = Object.freeze({
  fileBytes: 10_485_760,
  pixels: 50_000_000,
  side: 1024,
  quality: 0.85,
})

export function fitWithin(width, height, limit) {
  const factor = Math.min(1, limit / Math.max(width, height))
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) }
}

// The web view's own decoder and canvas. decode answers a bitmap { width, height, close() }
// already turned by the file's orientation; encode answers JPEG bytes or null.
export const webViewImageSteps = Object.freeze({
  decode(file, width, height) {
    return createImageBitmap(file, {
      resizeWidth: width,
      resizeHeight: height,
      resizeQuality: 'high',
      imageOrientation: 'from-image',
    })
  },
  async encode(bitmap, width, height, quality) {
    const canvas = document.createElement('canvas')
    canvas.width = width
    canvas.height = height
    const context = canvas.getContext('2d')
    if (!context) return null
    context.imageSmoothingQuality = 'high'
    context.drawImage(bitmap, 0, 0, width, height)
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', quality))
    return blob ? new Uint8Array(await blob.arrayBuffer()) : null
  },
})

const isJpeg = (bytes) =>
  bytes instanceof Uint8Array && bytes.length > 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff

const fail = (message) => {
  throw new ImageUploadError(message)
}

async function targetSize(file) {
  let info
  try {
    info = await sniffImage(file)
  } catch {
    fail(trayImageMessages.unreadable)
  }
  const type = typeof file.type === 'string' ? file.type.toLowerCase() : ''
  if (info?.format === 'svg' || type === 'image/svg+xml') fail(trayImageMessages.svg)
  if (!info) {
    if (!type.startsWith('image/')) fail(trayImageMessages.notImage)
    // A format we cannot read the size of: the decoder is trusted with it.
    return { width: trayImageLimits.side, height: trayImageLimits.side }
  }
  if (info.unreadable) fail(trayImageMessages.unreadable)
  if (info.width * info.height > trayImageLimits.pixels) fail(trayImageMessages.tooManyPixels)
  return fitWithin(info.width, info.height, trayImageLimits.side)
}

// Answers the JPEG bytes, or throws an ImageUploadError.
export async function prepareTrayImage(file, steps = webViewImageSteps) {
  if (file.size > trayImageLimits.fileBytes) fail(trayImageMessages.tooLarge)
  const target = await targetSize(file)

  let bitmap
  try {
    bitmap = await steps.decode(file, target.width, target.height)
  } catch {
    fail(trayImageMessages.unreadable)
  }
  try {
    if (!bitmap) fail(trayImageMessages.unreadable)
    // The decoder may have ignored the size it was asked for; the canvas still keeps to it.
    const size = fitWithin(bitmap.width, bitmap.height, trayImageLimits.side)
    let jpeg
    try {
      jpeg = await steps.encode(bitmap, size.width, size.height, trayImageLimits.quality)
    } catch {
      fail(trayImageMessages.unreadable)
    }
    if (!isJpeg(jpeg)) fail(trayImageMessages.unreadable)
    return jpeg
  } finally {
    bitmap?.close?.()
  }
}
