// Runs the tray image preparation on the web view's real decoder and canvas, and reads the
// result back so a test can check its size, that it is a JPEG, and which way up it is.
import { prepareTrayImage } from '../../../src/images/trayImage.js'
import { jpegDataUrl, trayImageCss } from '../../../src/images/dataUrl.js'

async function fixtureFile(name, type) {
  const response = await fetch(`/tests/fixtures/images/${name}`)
  if (!response.ok) throw new Error(`no fixture ${name}`)
  return new File([await response.blob()], name, { type })
}

// The colour of the pixel at (x, y) of the decoded JPEG, as 'red', 'blue' or the channels.
function colourAt(context, x, y) {
  const [r, g, b] = context.getImageData(x, y, 1, 1).data
  if (r > 150 && b < 120) return 'red'
  if (b > 150 && r < 120) return 'blue'
  return `rgb(${r},${g},${b})`
}

async function describeJpeg(bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/jpeg' }))
  const canvas = document.createElement('canvas')
  canvas.width = bitmap.width
  canvas.height = bitmap.height
  const context = canvas.getContext('2d')
  context.drawImage(bitmap, 0, 0)
  const w = bitmap.width
  const h = bitmap.height
  const inset = (n) => Math.floor(n / 8)
  return {
    width: w,
    height: h,
    jpeg: bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff,
    corners: {
      topLeft: colourAt(context, inset(w), inset(h)),
      topRight: colourAt(context, w - 1 - inset(w), inset(h)),
      bottomLeft: colourAt(context, inset(w), h - 1 - inset(h)),
      bottomRight: colourAt(context, w - 1 - inset(w), h - 1 - inset(h)),
    },
  }
}

window.trayImageFixture = {
  async prepare(name, type) {
    try {
      const bytes = await prepareTrayImage(await fixtureFile(name, type))
      return { ok: true, bytes: bytes.length, ...(await describeJpeg(bytes)) }
    } catch (error) {
      return { ok: false, name: error.name, message: error.message }
    }
  },
  // The prepared image shown the way the page shows it: a data address in a CSS url value.
  async showAsBackground(name, type) {
    const bytes = await prepareTrayImage(await fixtureFile(name, type))
    const css = trayImageCss(jpegDataUrl(bytes))
    const probe = document.createElement('div')
    probe.style.setProperty('--tray-image', css)
    probe.style.backgroundImage = 'var(--tray-image)'
    document.body.append(probe)
    const shown = getComputedStyle(probe).backgroundImage
    probe.remove()
    return { starts: shown.slice(0, 28), length: css.length }
  },
}
