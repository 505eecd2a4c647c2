// Test page for the browser cases and the benchmark: the real dice library behind the program's
// renderer, with a test-only window onto the library's die meshes so the landed faces can be read.
import { buildThrowPlan, pieceFace } from '../../../src/dice/throwPlan.js'
import { landedFace } from './faces.js'
import { createScene, recordProblems } from './scene.js'

const problems = recordProblems({ consoleErrors: true })
const { parkingPlace, tray, host, renderer, box: sceneBox } = createScene()

let frames = 0
const countFrames = () => {
  frames += 1
  requestAnimationFrame(countFrames)
}
requestAnimationFrame(countFrames)

window.diceFixture = {
  host,
  problems,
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
          const box = sceneBox()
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
  sceneInfo() {
    const box = sceneBox()
    return {
      canvases: host.querySelectorAll('canvas').length,
      dice: box ? box.diceList.length : 0,
      running: box ? box.running : null,
      display: box ? { ...box.display } : null,
    }
  },
  loseContext() {
    const gl = host.querySelector('canvas').getContext('webgl2') || host.querySelector('canvas').getContext('webgl')
    gl.getExtension('WEBGL_lose_context').loseContext()
  },
  onContextLost: (fn) => renderer.onContextLost(fn),
}
