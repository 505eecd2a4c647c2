// A stand-in for the dice library object: it records what the program gives it, spawns fake die
// meshes the way the library does (every throw clears the old dice and creates new ones) and lets
// a test finish the throw or move the dice's physics bodies.
import { vi } from 'vitest'

let serial = 0

export function fakeTexture(name) {
  return { name, dispose: vi.fn() }
}

export function fakeMaterial(name, extra = {}) {
  const material = {
    name,
    opacity: 1,
    transparent: false,
    ...extra,
    dispose: vi.fn(),
    clone() {
      return fakeMaterial(`${name}'`, { map: material.map, bumpMap: material.bumpMap })
    },
  }
  return material
}

const geometry = (name) => ({ name, dispose: vi.fn() })
const vector = () => ({ x: 0, y: 0, z: 0 })

export function createFakeBox({ host = null } = {}) {
  const shared = { d6: geometry('d6'), d20: geometry('d20'), d100: geometry('d100'), d10: geometry('d10') }
  const types = {
    d2: { inertia: 8, shape: 'd2' },
    d6: { inertia: 13, shape: 'd6' },
    d20: { inertia: 6, shape: 'd20' },
    d100: { inertia: 9, shape: 'd10' },
    d10: { inertia: 9, shape: 'd10' },
  }
  const canvas = host ? host.ownerDocument.createElement('canvas') : null
  if (host && canvas) host.appendChild(canvas)
  const box = {
    diceList: [],
    display: { currentWidth: 0, currentHeight: 0, containerWidth: 0, containerHeight: 0 },
    strength: 0.8,
    running: false,
    notationVectors: null,
    scene: { name: 'scene' },
    camera: { name: 'camera' },
    light: null,
    light_amb: null,
    desk: null,
    colorSets: [],
    completions: [],
    DiceFactory: {
      geometries: shared,
      materials_cache: { label: { composite: fakeTexture('label'), bump: fakeTexture('label-bump') } },
      get: vi.fn((type) => types[type]),
    },
    renderer: { render: vi.fn(), compile: vi.fn(), dispose: vi.fn(), domElement: canvas },
    setDimensions: vi.fn(({ x, y }) => {
      box.display = { currentWidth: x / 2, currentHeight: y / 2, containerWidth: x, containerHeight: y }
      serial += 1
      box.light = { name: `light${serial}`, dispose: vi.fn() }
      box.light_amb = { name: `ambient${serial}`, dispose: vi.fn() }
      box.desk = { geometry: geometry(`desk${serial}`), material: fakeMaterial(`desk${serial}`) }
    }),
    clearDice: vi.fn(() => {
      box.running = false
      box.diceList = []
    }),
    useDiceColor: vi.fn((hex) => {
      box.colorSets.push(hex)
      box.DiceFactory.materials_cache = { label: { composite: fakeTexture(hex), bump: fakeTexture(hex + '-bump') } }
    }),
    rollDice: vi.fn((callback) => {
      box.clearDice()
      const label = box.DiceFactory.materials_cache.label
      for (const v of box.notationVectors.vectors) {
        const own = v.type === 'd20' // as after a face swap: the die got its own geometry
        box.diceList.push({
          type: v.type,
          geometry: own ? geometry(`${v.type}-swapped`) : shared[v.type],
          material: [fakeMaterial(`${v.type}-edge`, { map: label.composite }), fakeMaterial(`${v.type}-face`, {
            map: label.composite,
            bumpMap: fakeTexture(`${v.type}-normals`),
          })],
          body: { sleepState: 0, velocity: { x: 300, y: 0, z: 0 }, angularVelocity: vector() },
        })
      }
      box.running = Date.now()
      box.completions.push(callback)
    }),
    // Test helpers.
    complete(index = box.completions.length - 1) {
      box.completions[index].call(box, box.notationVectors)
    },
    calm() {
      for (const mesh of box.diceList) mesh.body.velocity = vector()
    },
    shake() {
      for (const mesh of box.diceList) mesh.body.velocity = { x: 300, y: 0, z: 0 }
    },
  }
  return box
}

// Animation frames and a clock that a test advances by hand.
export function manualFrames() {
  let queue = []
  let time = 0
  return {
    frame: (callback) => queue.push(callback),
    now: () => time,
    pending: () => queue.length,
    // Runs one frame, `ms` after the previous one.
    step(ms = 16) {
      time += ms
      const run = queue
      queue = []
      for (const callback of run) callback(time)
    },
    steps(count, ms = 16) {
      for (let i = 0; i < count; i += 1) this.step(ms)
    },
  }
}
