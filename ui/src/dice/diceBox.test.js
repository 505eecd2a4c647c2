import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { createDiceBox, diceBoxOptions, freeAfterUpload, labelCanvases } from './diceBox.js'
import { diceColorSet } from './diceColors.js'

// A library class that records how it is driven.
// With upload, its renderer (made at start-up) can upload a texture at once, as three.js's can.
function fakeLibrary({ initialize = async () => {}, upload = false } = {}) {
  const made = []
  class DiceBox {
    constructor(selector, options) {
      this.selector = selector
      this.options = options
      this.resizedByLibrary = false
      this.DiceFactory = {
        applyColorSet: vi.fn(),
        calc_texture_size: (approx) => 2 ** Math.floor(Math.log2(approx)),
        // A label as the library makes it: a texture on each of two canvases, or null past the last label.
        createTextMaterial: (type, labels, index) => {
          if (labels[index] === undefined) return null
          const texture = () => {
            const canvas = document.createElement('canvas')
            const sizeWhenGiven = canvas.width
            canvas.width = 64
            return { image: canvas, sizeWhenGiven, onUpdate: null }
          }
          return { composite: texture(), bump: texture() }
        },
      }
      this.resizeWorld = () => {
        this.resizedByLibrary = true
      }
      made.push(this)
    }
    async initialize() {
      this.resizeWorld() // the library sizes itself to the window during start-up
      if (upload) {
        this.renderer = {
          uploaded: [],
          initTexture: vi.fn((texture) => this.renderer.uploaded.push([texture.image, texture.image?.width])),
        }
      }
      await initialize()
    }
  }
  return { made, load: async () => ({ default: DiceBox }) }
}

let failing = null
const context = { fillStyle: '', fillRect: vi.fn() }

beforeEach(() => {
  failing = null
  vi.stubGlobal(
    'Image',
    class {
      set src(url) {
        this.url = url
        queueMicrotask(() => (failing && url.includes(failing) ? this.onerror?.(new Event('error')) : this.onload?.()))
      }
    },
  )
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const host = (id = 'dice-scene-1') => {
  const element = document.createElement('div')
  if (id) element.id = id
  return element
}

describe('createDiceBox', () => {
  it('creates the library on the host with the program\'s options and copper dice', async () => {
    const library = fakeLibrary()
    const box = await createDiceBox(host(), library.load)
    expect(box.selector).toBe('#dice-scene-1')
    expect(box.options).toEqual({
      theme_surface: 'taverntable', theme_material: 'glass', sounds: false, shadows: true,
      baseScale: 62, light_intensity: 0.9, strength: 0.8,
    })
    expect(box.options).not.toBe(diceBoxOptions)
    expect(box.resizedByLibrary).toBe(false)
    const [set] = box.DiceFactory.applyColorSet.mock.calls.at(-1)
    expect(set).toBe(box.colorData)
    expect(set).toMatchObject({ id: 'copper', name: 'Copper', foreground: '#1e0f06', texture: { name: 'copper', composite: 'source-over', material: 'glass' } })
    expect(set.texture.texture.url).toContain('copper')
    expect(set.texture.bump.url).toContain('bump')
  })

  it.each([
    ['a host without an id', () => createDiceBox(host(''), fakeLibrary().load), 'The dice host needs an id.'],
    ['no host', () => createDiceBox(null, fakeLibrary().load), 'The dice host needs an id.'],
    ['a texture that does not load', () => {
      failing = 'bump'
      return createDiceBox(host(), fakeLibrary().load)
    }, 'The dice texture could not be loaded.'],
    ['no 2D canvas', () => {
      HTMLCanvasElement.prototype.getContext.mockReturnValue(null)
      return createDiceBox(host(), fakeLibrary().load)
    }, 'The dice colours could not be prepared.'],
    ['no WebGL', () => createDiceBox(host(), fakeLibrary({
      initialize: async () => {
        throw new Error('Error creating WebGL context.')
      },
    }).load), 'Error creating WebGL context.'],
    ['a library that cannot be fetched', () => createDiceBox(host(), async () => {
      throw new TypeError('Failed to fetch dynamically imported module')
    }), 'Failed to fetch dynamically imported module'],
  ])('fails clearly for %s', async (_, start, message) => {
    await expect(start()).rejects.toThrow(message)
  })

  it('draws the face labels at a quarter of the library\'s size', async () => {
    const box = await createDiceBox(host(), fakeLibrary().load)
    expect(box.DiceFactory.calc_texture_size(93)).toBe(16)
    expect(box.DiceFactory.calc_texture_size(155)).toBe(32)
  })

  it('lets go of each label\'s canvases once three.js has uploaded them', async () => {
    const box = await createDiceBox(host(), fakeLibrary().load)
    const label = box.DiceFactory.createTextMaterial({}, ['1'], 0)
    const canvas = label.composite.image
    canvas.width = 128
    canvas.height = 128
    expect(label.bump.image).not.toBeNull()
    label.composite.onUpdate(label.composite) // what three.js calls right after the upload
    expect([canvas.width, canvas.height, label.composite.image, label.composite.onUpdate]).toEqual([0, 0, null, null])
    expect(label.bump.image.tagName).toBe('CANVAS') // not uploaded yet: kept
    expect(box.DiceFactory.createTextMaterial({}, ['1'], 1)).toBeNull()
  })

  it('draws every label on the same two canvases and uploads it before the next one', async () => {
    const box = await createDiceBox(host(), fakeLibrary({ upload: true }).load)
    const first = box.DiceFactory.createTextMaterial({}, ['1', '2'], 0)
    const second = box.DiceFactory.createTextMaterial({}, ['1', '2'], 1)
    const [[composite, width], [bump]] = box.renderer.uploaded
    expect(width).toBe(64) // uploaded as drawn
    expect(composite).not.toBe(bump)
    expect(box.renderer.uploaded.slice(2).map(([canvas]) => canvas)).toEqual([composite, bump])
    // The drawn textures keep no canvas; the next label got the canvases back emptied (a new size
    // resets their contexts).
    expect([first.composite.image, first.bump.image, second.composite.image]).toEqual([null, null, null])
    expect(second.composite.sizeWhenGiven).toBe(0)
    expect(Object.prototype.hasOwnProperty.call(document, 'createElement')).toBe(false)
    expect(box.DiceFactory.createTextMaterial({}, ['1'], 1)).toBeNull()
    expect(box.renderer.initTexture).toHaveBeenCalledTimes(4)
  })

  it('lends the label canvases only while the library draws, even when drawing fails', () => {
    const canvases = labelCanvases()
    const lent = []
    expect(() => canvases.lend(() => {
      lent.push(document.createElement('canvas'), document.createElement('CANVAS'), document.createElement('div'))
      throw new Error('no font')
    })).toThrow('no font')
    expect(Object.prototype.hasOwnProperty.call(document, 'createElement')).toBe(false)
    expect(lent[2].tagName).toBe('DIV')
    expect([canvases.owns(lent[0]), canvases.owns(lent[1]), canvases.owns(lent[2])]).toEqual([true, true, false])
    expect(canvases.lend(() => document.createElement('canvas'))).toBe(lent[0])
    expect(document.createElement('canvas')).not.toBe(lent[0])
  })

  it('draws no label for a material slot that no face of the die uses', async () => {
    const box = await createDiceBox(host(), fakeLibrary().load)
    // A d6 as the library lists it: the rim, an unused slot, six faces, then the six labels again.
    const labels = ['', '', '1', '2', '3', '4', '5', '6', '1', '2', '3', '4', '5', '6']
    box.DiceFactory.geometries = { d6: { groups: [0, 2, 3, 4, 5, 6, 7].map((materialIndex) => ({ materialIndex })) } }
    const drawn = labels.map((_, index) => box.DiceFactory.createTextMaterial({ type: 'd6' }, labels, index))
    const distinct = new Set(drawn)
    expect(distinct.size).toBe(7)
    for (const unused of [1, 8, 9, 13]) expect(drawn[unused]).toBe(drawn[0])
    expect(drawn[2]).not.toBe(drawn[0])
    // A die type whose shape is not made yet gets every label.
    expect(box.DiceFactory.createTextMaterial({ type: 'd8' }, labels, 9).composite).not.toBeNull()
  })

  it('keeps an upload hook a texture already has', () => {
    const own = () => {}
    const texture = { image: document.createElement('canvas'), onUpdate: own }
    freeAfterUpload(texture)
    expect(texture.onUpdate).toBe(own)
    expect(() => freeAfterUpload(null)).not.toThrow()
  })

  it('switches the dice colour through the library\'s colour sets', async () => {
    const box = await createDiceBox(host(), fakeLibrary().load)
    box.useDiceColor('#E8DCC4')
    expect(box.colorData).toMatchObject({
      id: 'color-#e8dcc4', name: '#e8dcc4', background: '#e8dcc4', foreground: '#1e0f06', edge: '#e8dcc4',
      outline: 'none', texture: { name: 'plain', composite: 'multiply', material: 'glass' },
    })
    expect(box.colorData.texture.texture.tagName).toBe('CANVAS')
    box.useDiceColor('#4a4d57')
    expect(box.colorData.foreground).toBe('#fbf6ee')
  })
})

describe('diceColorSet', () => {
  const textures = { copper: 'copper-image', bump: 'bump-image', white: 'white-canvas' }
  it.each(['#d67a3e', '#D67A3E'])('gives %s the copper texture', (hex) => {
    const set = diceColorSet(hex, textures)
    expect(set).toEqual({
      id: 'copper', name: 'Copper', background: '#d67a3e', foreground: '#1e0f06', edge: '#d67a3e', outline: 'none',
      texture: { name: 'copper', composite: 'source-over', texture: 'copper-image', bump: 'bump-image', material: 'glass' },
    })
  })

  it('multiplies any other colour over white', () => {
    expect(diceColorSet('#3f78dc', textures).texture).toEqual({
      name: 'plain', composite: 'multiply', texture: 'white-canvas', bump: 'bump-image', material: 'glass',
    })
  })
})
