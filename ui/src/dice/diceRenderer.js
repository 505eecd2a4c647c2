// Throws a plan with the dice library: forced faces, seeded start vectors, rest detection,
// fading of the dice that do not count, and release of the graphics resources each throw
// leaves behind (the popover lives as long as the program).
import { pieceFace, throwVectors } from './throwPlan.js'
import { copperHex } from '../appearance/colors.js'
import { correctCoinReadings } from './coinFace.js'

const SLEEPING = 2 // the physics engine's sleep state of a body at rest
const calmSpeedSquared = 400
const calmFor = 120 // ms every die must stay calm before the throw counts as resting
const fadedOpacity = 0.38

const defaultFrame = (callback) => requestAnimationFrame(callback)
const defaultNow = () => performance.now()

function materialsOf(mesh) {
  if (!mesh || !mesh.material) return []
  return Array.isArray(mesh.material) ? mesh.material : [mesh.material]
}

function cachedTextures(factory) {
  const set = new Set()
  for (const entry of Object.values(factory.materials_cache || {})) {
    if (entry && entry.composite) set.add(entry.composite)
    if (entry && entry.bump) set.add(entry.bump)
  }
  return set
}

function disposeTextures(entries) {
  for (const entry of entries) {
    entry?.composite?.dispose?.()
    entry?.bump?.dispose?.()
  }
}

// A die mesh owns its materials, the textures they made for themselves (not the factory's cached
// label textures) and, after a face swap, its own copy of the geometry.
function releaseMesh(box, mesh) {
  const factory = box.DiceFactory
  const shared = new Set(Object.values(factory.geometries || {}))
  const cached = cachedTextures(factory)
  for (const material of materialsOf(mesh)) {
    for (const key of ['map', 'bumpMap']) {
      const texture = material[key]
      if (texture && !cached.has(texture)) texture.dispose?.()
    }
    material.dispose?.()
  }
  if (mesh.geometry && !shared.has(mesh.geometry)) mesh.geometry.dispose?.()
}

function releaseObject3D(object) {
  if (!object) return
  object.geometry?.dispose?.()
  for (const material of materialsOf(object)) material.dispose?.()
  object.dispose?.() // lights free their shadow maps
}

function isCalm(body) {
  if (body.sleepState === SLEEPING) return true
  const v = body.velocity
  const w = body.angularVelocity
  const speed = v.x * v.x + v.y * v.y + v.z * v.z
  const spin = w.x * w.x + w.y * w.y + w.z * w.z
  return speed + spin < calmSpeedSquared
}

export function createDiceRenderer(createBox, frame = defaultFrame, now = defaultNow) {
  let box = null
  let starting = null
  let generation = 0
  let lastSize = null
  let awaitingFade = null
  let fadedAway = []
  let wantedColor = copperHex
  let appliedColor = copperHex
  const lostListeners = new Set()

  function onContextLost() {
    generation += 1
    if (box) box.running = false
    for (const listener of lostListeners) listener()
  }

  function init(host) {
    if (!starting) {
      starting = (async () => {
        const created = await createBox(host)
        correctCoinReadings(created)
        box = created
        created.renderer?.domElement?.addEventListener?.('webglcontextlost', onContextLost)
      })()
    }
    return starting
  }

  function typeOf(piece) {
    return box.DiceFactory.get('d' + piece.faces) || {}
  }

  function resize(size) {
    if (lastSize && lastSize.width === size.width && lastSize.height === size.height) return
    const light = box.light
    const ambient = box.light_amb
    const desk = box.desk
    box.setDimensions({ x: size.width, y: size.height })
    lastSize = { width: size.width, height: size.height }
    // Each resize builds a new light, ambient light, desk and camera; the old ones are ours to free.
    if (light && light !== box.light) releaseObject3D(light)
    if (ambient && ambient !== box.light_amb) releaseObject3D(ambient)
    if (desk && desk !== box.desk) releaseObject3D(desk)
  }

  function fadeUncounted() {
    if (!awaitingFade || !box) return
    const pieces = awaitingFade
    awaitingFade = null
    const fade = (material) => {
      const copy = material.clone()
      copy.transparent = true
      copy.opacity = fadedOpacity
      fadedAway.push(material)
      return copy
    }
    pieces.forEach((piece, index) => {
      const mesh = box.diceList[index]
      if (!piece.dimmed || !mesh || !mesh.material) return
      mesh.material = Array.isArray(mesh.material) ? mesh.material.map(fade) : fade(mesh.material)
    })
    box.renderer.render(box.scene, box.camera)
  }

  function watchRest(gen, isReported, report) {
    let calmSince = null
    const step = () => {
      if (gen !== generation || isReported() || !box) return
      const list = box.diceList
      if (list.some((mesh) => !mesh.body)) return
      if (list.length > 0 && list.every((mesh) => isCalm(mesh.body))) {
        if (calmSince === null) calmSince = now()
        if (now() - calmSince >= calmFor) {
          report()
          return
        }
      } else {
        calmSince = null
      }
      frame(step)
    }
    frame(step)
  }

  function throwPlan(plan, size, onComplete, onRest) {
    generation += 1
    const gen = generation
    if (!box) return

    const oldMeshes = [...box.diceList]
    const oldFaded = fadedAway
    fadedAway = []

    resize(size)

    box.notationVectors = {
      error: false,
      vectors: throwVectors(plan.pieces, plan.seed, {
        display: box.display,
        strength: box.strength,
        inertiaOf: (piece) => typeOf(piece).inertia ?? 6,
        flatOf: (piece) => typeOf(piece).shape === 'd2',
      }),
      result: plan.pieces.map(pieceFace),
      set: [],
      constant: null,
      op: '',
      notation: '',
    }
    awaitingFade = plan.pieces

    let oldCache = []
    if (wantedColor !== appliedColor) {
      oldCache = Object.values(box.DiceFactory.materials_cache || {})
      box.DiceFactory.materials_cache = {}
      box.useDiceColor(wantedColor)
      appliedColor = wantedColor
    }

    let rested = false
    const reportRest = () => {
      if (rested) return
      rested = true
      onRest?.()
    }
    box.rollDice(() => {
      if (gen !== generation) return
      fadeUncounted()
      reportRest()
      onComplete?.()
      // The library keeps animating a settled scene until its running flag is cleared.
      frame(() => {
        if (gen === generation && box) box.running = false
      })
    })

    // The new dice take their shader programs before the old dice give theirs back: the renderer
    // frees a program when its last material goes, and the next frame would compile and link it
    // anew for the new dice, on every throw.
    box.renderer.compile?.(box.scene, box.camera)
    const current = new Set(box.diceList)
    for (const mesh of oldMeshes) if (!current.has(mesh)) releaseMesh(box, mesh)
    for (const material of oldFaded) material.dispose?.()
    disposeTextures(oldCache)

    if (gen === generation) watchRest(gen, () => rested, reportRest)
  }

  function stop() {
    generation += 1
    if (box) box.running = false
  }

  // Draws the scene as it stands at the next frame. The canvas keeps no picture of its own
  // (no preserved drawing buffer), so once it has been out of the page it shows nothing until
  // it is drawn again.
  function redraw() {
    frame(() => {
      if (box) box.renderer.render(box.scene, box.camera)
    })
  }

  function dispose() {
    stop()
    awaitingFade = null
    lostListeners.clear()
    if (!box) return
    const target = box
    box = null
    const meshes = [...target.diceList]
    const canvas = target.renderer?.domElement
    canvas?.removeEventListener?.('webglcontextlost', onContextLost)
    target.clearDice()
    for (const mesh of meshes) releaseMesh(target, mesh)
    for (const material of fadedAway) material.dispose?.()
    fadedAway = []
    disposeTextures(Object.values(target.DiceFactory.materials_cache || {}))
    target.DiceFactory.materials_cache = {}
    releaseObject3D(target.light)
    releaseObject3D(target.light_amb)
    releaseObject3D(target.desk)
    target.renderer?.dispose?.()
    canvas?.remove?.()
    // clearDice() renders once more 100 ms later; let that land on nothing.
    target.renderer = { render() {}, domElement: canvas }
  }

  return {
    init,
    throw: throwPlan,
    stop,
    redraw,
    fadeUncounted,
    setDiceColor(hex) {
      wantedColor = String(hex).toLowerCase()
    },
    onContextLost(listener) {
      lostListeners.add(listener)
      return () => lostListeners.delete(listener)
    },
    dispose,
  }
}
