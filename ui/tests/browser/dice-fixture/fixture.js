// Test page for the browser cases and the benchmark: the real dice library behind the program's
// renderer, with a test-only window onto the library's die meshes so the landed faces can be read.
import { createDiceBox } from '../../../dice/diceBox.js'
import { createDiceRenderer } from '../../../dice/diceRenderer.js'
import { buildThrowPlan, pieceFace } from '../../../dice/throwPlan.js'

// Errors the page meets, for engines without a console feed (WebKitGTK through its driver).
const problems = []
window.addEventListener('error', (event) => problems.push(`error: ${event.message}`))
window.addEventListener('unhandledrejection', (event) => problems.push(`rejection: ${event.reason}`))
const consoleError = console.error.bind(console)
console.error = (...args) => {
  problems.push(`console: ${args.map(String).join(' ')}`)
  consoleError(...args)
}

const parkingPlace = document.querySelector('.scene-parking-place')
const tray = document.querySelector('.tray')
const host = document.createElement('div')
host.className = 'dice-scene'
host.id = 'dice-scene-' + crypto.randomUUID()
parkingPlace.appendChild(host)

let box = null
let frames = 0
const countFrames = () => {
  frames += 1
  requestAnimationFrame(countFrames)
}
requestAnimationFrame(countFrames)

// Tags every die material with the label it was drawn with, so a test can read the face on top.
function labelMaterials(factory) {
  const create = factory.createMaterials
  factory.createMaterials = function (type, ...rest) {
    const materials = create.call(this, type, ...rest)
    const d4Shift = rest[3] ?? 0
    const labels = type.shape === 'd4' ? type.labels[d4Shift] : type.labels
    materials.forEach((material, index) => {
      material.userData.label = labels[index]
    })
    return materials
  }
}

const renderer = createDiceRenderer(async (element) => {
  box = await createDiceBox(element)
  labelMaterials(box.DiceFactory)
  return box
})

// The face a die shows: the group whose normal points most nearly up (down for a d4, whose number
// is the one missing from the face it rests on), read through the label of that group's material.
function landedFace(mesh) {
  const normals = mesh.geometry.getAttribute('normal')
  const wanted = mesh.shape === 'd4' ? -1 : 1
  let best = null
  for (const group of mesh.geometry.groups) {
    if (group.materialIndex === 0) continue
    const vertex = mesh.geometry.index ? mesh.geometry.index.getX(group.start) : group.start
    const vx = normals.getX(vertex)
    const vy = normals.getY(vertex)
    const vz = normals.getZ(vertex)
    // z of the normal turned by the mesh's rendered orientation: v + w t + q × t, t = 2 q × v.
    const { x: qx, y: qy, z: qz, w: qw } = mesh.quaternion
    const tx = 2 * (qy * vz - qz * vy)
    const ty = 2 * (qz * vx - qx * vz)
    const tz = 2 * (qx * vy - qy * vx)
    const z = vz + qw * tz + (qx * ty - qy * tx)
    const score = z * wanted
    if (!best || score > best.score) best = { score, group }
  }
  const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material]
  const label = materials[best.group.materialIndex].userData.label
  let value
  if (mesh.shape === 'd4') {
    const onFace = label.map(String)
    value = [1, 2, 3, 4].find((v) => !onFace.includes(String(v)))
  } else {
    const text = String(label).trim()
    value = text === '00' ? 100 : Number(text)
    if (mesh.notation.type === 'd10' && value === 0) value = 10
  }
  return { value, tilt: Math.acos(Math.min(1, best.score)) * (180 / Math.PI) }
}

window.diceFixture = {
  host,
  problems: () => [...problems],
  webglRenderer() {
    const gl = document.createElement('canvas').getContext('webgl')
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info')
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl ? gl.getParameter(gl.RENDERER) : 'none'
  },
  parked: () => parkingPlace.contains(host),
  async start({ inTray = true } = {}) {
    if (inTray) tray.appendChild(host)
    await renderer.init(host)
    return { width: host.clientWidth, height: host.clientHeight }
  },
  park: () => parkingPlace.appendChild(host),
  place: () => tray.appendChild(host),
  setDiceColor: (hex) => renderer.setDiceColor(hex),
  setTraySize(width, height) {
    tray.style.width = width + 'px'
    tray.style.height = height + 'px'
  },
  // Throws the dice and resolves when the throw completes, with timings and the faces landed.
  throwDice(dice, roll) {
    const plan = buildThrowPlan({ dice }, 20, roll)
    return new Promise((resolve) => {
      const size = { width: host.clientWidth, height: host.clientHeight }
      const startFrames = frames
      const t0 = performance.now()
      let t1 = null
      let restAt = null
      let restFrames = null
      renderer.throw(
        plan,
        size,
        () => {
          const doneAt = performance.now()
          resolve({
            blockMs: t1 - t0,
            restMs: restAt === null ? null : restAt - t0,
            completeMs: doneAt - t0,
            movingFps: restAt === null ? null : (restFrames - startFrames) / ((restAt - t1) / 1000),
            forced: plan.pieces.map(pieceFace),
            landed: box.diceList.map((mesh) => landedFace(mesh)),
            opacities: box.diceList.map((mesh) => (Array.isArray(mesh.material) ? mesh.material : [mesh.material]).map((m) => m.opacity)),
            dimmed: plan.pieces.map((p) => p.dimmed),
            colorId: box.colorData.id,
          })
        },
        () => {
          restAt = performance.now()
          restFrames = frames
        },
      )
      t1 = performance.now()
    })
  },
  stop: () => renderer.stop(),
  dispose: () => renderer.dispose(),
  sceneInfo: () => ({
    canvases: host.querySelectorAll('canvas').length,
    dice: box ? box.diceList.length : 0,
    running: box ? box.running : null,
    display: box ? { ...box.display } : null,
  }),
  loseContext() {
    const gl = host.querySelector('canvas').getContext('webgl2') || host.querySelector('canvas').getContext('webgl')
    gl.getExtension('WEBGL_lose_context').loseContext()
  },
  onContextLost: (fn) => renderer.onContextLost(fn),
}
