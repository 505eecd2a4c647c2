// Creates the dice library object on the scene host. The library (with its own three.js and
// physics engine) is a separate script, fetched only the first time 3D dice are needed.
import copperUrl from '../assets/copper.png'
import bumpUrl from '../assets/bump.png'
import { copperHex } from '../appearance/colors.js'
import { diceColorSet } from './diceColors.js'

export const diceBoxOptions = Object.freeze({
  theme_surface: 'taverntable',
  theme_material: 'glass',
  sounds: false, // the page plays its own roll sounds
  shadows: true,
  baseScale: 62,
  light_intensity: 0.9,
  strength: 0.8,
})

const loadLibrary = () => import('@3d-dice/dice-box-threejs')

function loadImage(url) {
  return new Promise((resolve, reject) => {
    const image = new Image()
    image.onload = () => resolve(image)
    image.onerror = () => reject(new Error('The dice texture could not be loaded.'))
    image.src = url
  })
}

function whiteCanvas() {
  const canvas = document.createElement('canvas')
  canvas.width = 8
  canvas.height = 8
  const context = canvas.getContext('2d')
  if (!context) throw new Error('The dice colours could not be prepared.')
  context.fillStyle = '#ffffff'
  context.fillRect(0, 0, 8, 8)
  return canvas
}

// Once three.js has uploaded a label texture, the picture lives on the graphics side; its canvas
// (and the copy the web view keeps of it for the upload) would otherwise stay for the page's life.
// Three.js uploads a texture again only when told to, which nothing does to a label.
export function freeAfterUpload(texture) {
  if (!texture || texture.onUpdate) return
  texture.onUpdate = () => {
    texture.onUpdate = null
    const canvas = texture.image
    if (canvas && typeof canvas.getContext === 'function') {
      canvas.width = 0
      canvas.height = 0
    }
    texture.image = null
  }
}

// The library draws each label into two canvases of its own and leaves them to the collector,
// with their 2D contexts, a hundred or more for the dice of one colour. It gets the same two
// canvases every time instead: the label is uploaded to the graphics side as soon as it is drawn,
// so the canvases are free again for the next label.
export function labelCanvases() {
  const kept = []
  return {
    // Runs draw() with document.createElement('canvas') answering the kept canvases in turn.
    lend(draw) {
      const own = Object.prototype.hasOwnProperty.call(document, 'createElement')
      const create = document.createElement
      let next = 0
      document.createElement = function (tag, ...rest) {
        if (String(tag).toLowerCase() !== 'canvas') return create.call(this, tag, ...rest)
        const canvas = kept[next] || (kept[next] = create.call(this, tag, ...rest))
        next += 1
        // A size change always resets the context (transform, styles) before the library sizes it.
        canvas.width = 0
        canvas.height = 0
        return canvas
      }
      try {
        return draw()
      } finally {
        if (own) document.createElement = create
        else delete document.createElement
      }
    },
    owns: (image) => kept.includes(image),
  }
}

// The material slots a die type's faces use. The library lists every label twice (its face
// registration appends the labels to the list it has just extended), and the second copy is drawn
// for nothing: no face of the die shows it. Such a slot gets the rim's label, drawn just before it
// (the library draws a die's labels in order), so its material still asks for the same shader.
function usedSlots(factory, type) {
  const geometry = factory.geometries?.[type?.type]
  if (!geometry || !Array.isArray(geometry.groups)) return null
  return new Set(geometry.groups.map((group) => group.materialIndex))
}

export async function createDiceBox(host, load = loadLibrary) {
  if (!host || !host.id) throw new Error('The dice host needs an id.')
  const { default: DiceBox } = await load()
  const box = new DiceBox('#' + host.id, { ...diceBoxOptions })
  // The program sizes the scene itself before each throw; the library must not follow the window.
  box.resizeWorld = () => {}
  // Face labels at a quarter of the library's width and height (64 pixels, the d4's 128): a face
  // in the tray is a few dozen pixels across, so the larger sizes only fed mipmap levels that are
  // never shown, and the label textures of every face of every die thrown stay for the page's life.
  const labelSize = box.DiceFactory.calc_texture_size.bind(box.DiceFactory)
  box.DiceFactory.calc_texture_size = (approx) => labelSize(approx) / 4
  const drawLabel = box.DiceFactory.createTextMaterial.bind(box.DiceFactory)
  const canvases = labelCanvases()
  const uploadNow = (texture) => {
    if (!texture || !canvases.owns(texture.image)) return
    box.renderer.initTexture(texture)
    texture.image = null
  }
  let rim = null
  box.DiceFactory.createTextMaterial = (type, labels, index, ...rest) => {
    const slots = usedSlots(box.DiceFactory, type)
    if (index > 0 && rim && slots && !slots.has(index)) return rim
    let label
    if (typeof box.renderer?.initTexture === 'function') {
      label = canvases.lend(() => drawLabel(type, labels, index, ...rest))
      uploadNow(label?.composite)
      uploadNow(label?.bump)
    } else {
      label = drawLabel(type, labels, index, ...rest)
      freeAfterUpload(label?.composite)
      freeAfterUpload(label?.bump)
    }
    if (index === 0) rim = label
    return label
  }
  const [copper, bump] = await Promise.all([loadImage(copperUrl), loadImage(bumpUrl), box.initialize()])
  const textures = { copper, bump, white: whiteCanvas() }
  box.useDiceColor = (hex) => {
    const set = diceColorSet(hex, textures)
    box.DiceFactory.applyColorSet(set)
    box.colorData = set
  }
  box.useDiceColor(copperHex)
  return box
}
