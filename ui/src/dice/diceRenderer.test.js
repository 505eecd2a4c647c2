import { describe, it, expect, vi, beforeEach } from 'vitest'
import { createDiceRenderer } from './diceRenderer.js'
import { buildThrowPlan, pieceFace, throwVectors } from './throwPlan.js'
import { createFakeBox, manualFrames } from '../../tests/fakeDiceBox.js'

const die = (faces, value, kept = true, sign = 1) => ({ faces, value, kept, sign })
const planOf = (dice, roll = 1) => buildThrowPlan({ dice }, 20, roll)
const size = { width: 360, height: 133 }

let box
let clock
let renderer

beforeEach(async () => {
  box = createFakeBox()
  clock = manualFrames()
  renderer = createDiceRenderer(async () => box, clock.frame, clock.now)
  await renderer.init({ id: 'dice-scene-test' })
})

describe('throwing a plan', () => {
  it('gives the library seeded vectors and forces every piece to its face', () => {
    const plan = planOf([die(20, 17), die(2, 1), die(100, 40), die(6, 6, false)], 7)
    renderer.throw(plan, size)
    const given = box.notationVectors
    expect(given).toEqual({
      error: false,
      vectors: throwVectors(plan.pieces, plan.seed, {
        display: { currentWidth: 180, currentHeight: 66.5, containerWidth: 360, containerHeight: 133 },
        strength: 0.8,
        inertiaOf: (p) => ({ 20: 6, 2: 8, 100: 9, 10: 9, 6: 13 })[p.faces],
        flatOf: (p) => p.faces === 2,
      }),
      result: [17, 1, 40, 10, 6],
      set: [],
      constant: null,
      op: '',
      notation: '',
    })
    expect(given.result).toEqual(plan.pieces.map(pieceFace))
    expect(given.vectors.map((v) => v.type)).toEqual(['d20', 'd2', 'd100', 'd10', 'd6'])
    expect(box.rollDice).toHaveBeenCalledTimes(1)
  })

  it('falls back to the usual inertia for a die type the library does not know', () => {
    box.DiceFactory.get = () => undefined
    const plan = planOf([die(3, 2)])
    renderer.throw(plan, size)
    expect(box.notationVectors.vectors).toEqual(throwVectors(plan.pieces, plan.seed, { display: box.display, strength: 0.8 }))
  })

  it('resizes the scene only when the tray size changed and frees the replaced light and desk', () => {
    const plan = planOf([die(6, 1)])
    renderer.throw(plan, size)
    const first = { light: box.light, ambient: box.light_amb, desk: box.desk }
    renderer.throw(plan, size)
    expect(box.setDimensions).toHaveBeenCalledTimes(1)
    expect(box.setDimensions).toHaveBeenCalledWith({ x: 360, y: 133 })
    expect(first.light.dispose).not.toHaveBeenCalled()

    renderer.throw(plan, { width: 500, height: 172 })
    expect(box.setDimensions).toHaveBeenCalledTimes(2)
    expect(first.light.dispose).toHaveBeenCalled()
    expect(first.ambient.dispose).toHaveBeenCalled()
    expect(first.desk.geometry.dispose).toHaveBeenCalled()
    expect(first.desk.material.dispose).toHaveBeenCalled()
    expect(box.light.dispose).not.toHaveBeenCalled()
  })

  it('does nothing before the engine has started', () => {
    const idle = createDiceRenderer(async () => box, clock.frame, clock.now)
    expect(() => idle.throw(planOf([die(6, 1)]), size)).not.toThrow()
  })
})

describe('rest and completion', () => {
  it('reports rest once the dice stay calm for a moment, then completes without a second report', () => {
    const onRest = vi.fn()
    const onComplete = vi.fn()
    renderer.throw(planOf([die(6, 3), die(6, 4)]), size, onComplete, onRest)
    clock.steps(10)
    expect(onRest).not.toHaveBeenCalled()
    box.calm()
    clock.steps(8) // the first calm frame, then 112 ms more
    expect(onRest).not.toHaveBeenCalled()
    clock.step()
    expect(onRest).toHaveBeenCalledTimes(1)
    box.complete()
    expect(onRest).toHaveBeenCalledTimes(1)
    expect(onComplete).toHaveBeenCalledTimes(1)
  })

  it('starts the calm period again when a die moves', () => {
    const onRest = vi.fn()
    renderer.throw(planOf([die(6, 3)]), size, null, onRest)
    box.calm()
    clock.steps(5)
    box.shake()
    clock.step()
    box.calm()
    clock.steps(8)
    expect(onRest).not.toHaveBeenCalled()
    clock.step()
    expect(onRest).toHaveBeenCalledTimes(1)
  })

  it('counts sleeping bodies as calm', () => {
    const onRest = vi.fn()
    renderer.throw(planOf([die(6, 3)]), size, null, onRest)
    box.diceList[0].body.sleepState = 2
    clock.steps(10)
    expect(onRest).toHaveBeenCalledTimes(1)
  })

  it('ends the watch when a die has no body, leaving the report to the completion', () => {
    const onRest = vi.fn()
    renderer.throw(planOf([die(6, 3), die(6, 5)]), size, null, onRest)
    box.diceList[1].body = undefined
    clock.step()
    expect(clock.pending()).toBe(0)
    box.complete()
    expect(onRest).toHaveBeenCalledTimes(1)
  })

  it('stops the library one frame after the throw completes', () => {
    renderer.throw(planOf([die(6, 3)]), size)
    box.complete()
    box.running = 12345 // the library restarts its after-throw loop
    clock.step()
    expect(box.running).toBe(false)
  })

  it('keeps an older throw silent once a newer one started', () => {
    const first = { rest: vi.fn(), complete: vi.fn() }
    const second = { rest: vi.fn(), complete: vi.fn() }
    renderer.throw(planOf([die(6, 3)], 1), size, first.complete, first.rest)
    renderer.throw(planOf([die(6, 4)], 2), size, second.complete, second.rest)
    box.complete(0)
    box.calm()
    clock.steps(20)
    expect(first.rest).not.toHaveBeenCalled()
    expect(first.complete).not.toHaveBeenCalled()
    expect(second.rest).toHaveBeenCalledTimes(1)
    box.complete(1)
    expect(second.complete).toHaveBeenCalledTimes(1)
  })

  it('falls silent after stop', () => {
    const onRest = vi.fn()
    const onComplete = vi.fn()
    renderer.throw(planOf([die(6, 3)]), size, onComplete, onRest)
    renderer.stop()
    expect(box.running).toBe(false)
    box.calm()
    clock.steps(20)
    box.complete()
    expect(onRest).not.toHaveBeenCalled()
    expect(onComplete).not.toHaveBeenCalled()
  })
})

describe('fading and releasing', () => {
  it('fades only the dice that do not count, when the throw completes', () => {
    renderer.throw(planOf([die(6, 3), die(6, 1, false), die(20, 4, true, -1)]), size)
    const before = box.diceList.map((mesh) => mesh.material)
    box.complete()
    const [kept, dropped, subtracted] = box.diceList
    expect(kept.material).toBe(before[0])
    for (const mesh of [dropped, subtracted]) {
      expect(mesh.material.map((m) => [m.transparent, m.opacity])).toEqual([[true, 0.38], [true, 0.38]])
    }
    expect(box.renderer.render).toHaveBeenCalled()
    // Fading again (hiding after rest) changes nothing more.
    const faded = dropped.material
    renderer.fadeUncounted()
    expect(dropped.material).toBe(faded)
  })

  it('draws the resting dice again at the next frame, as they lie and faded, without throwing', () => {
    renderer.throw(planOf([die(6, 3), die(6, 1, false)]), size)
    box.complete()
    clock.step()
    const resting = box.diceList.map((mesh) => mesh.material)
    box.renderer.render.mockClear()
    renderer.redraw()
    expect(box.renderer.render).not.toHaveBeenCalled()
    clock.step()
    expect(box.renderer.render.mock.calls).toEqual([[box.scene, box.camera]])
    expect(box.diceList.map((mesh) => mesh.material)).toEqual(resting)
    expect([box.rollDice.mock.calls.length, box.running]).toEqual([1, false])
  })

  it('frees the previous throw at the next one, keeping what the factory shares', () => {
    renderer.throw(planOf([die(6, 3), die(20, 1, false)]), size)
    box.complete()
    const [d6, d20] = box.diceList
    const replaced = box.notationVectors && [...d20.material]
    renderer.throw(planOf([die(6, 2)], 2), size)

    for (const material of [...d6.material, ...d20.material]) expect(material.dispose).toHaveBeenCalled()
    // Materials that fading replaced are freed too.
    expect(replaced.every((m) => m.dispose.mock.calls.length > 0)).toBe(true)
    // The face-swapped die's own geometry goes; the shared d6 geometry and the cached labels stay.
    expect(d20.geometry.dispose).toHaveBeenCalled()
    expect(d6.geometry.dispose).not.toHaveBeenCalled()
    expect(box.DiceFactory.materials_cache.label.composite.dispose).not.toHaveBeenCalled()
    // A texture a die made for itself goes with it.
    expect(d6.material[1].bumpMap.dispose).toHaveBeenCalled()
    // The new dice are untouched.
    expect(box.diceList[0].material[0].dispose).not.toHaveBeenCalled()
  })

  it('has the new dice take their shader programs before the old dice are freed', () => {
    renderer.throw(planOf([die(6, 3)]), size)
    box.complete()
    const [old] = box.diceList
    let compiledFirst = null
    old.material[0].dispose.mockImplementation(() => {
      compiledFirst ??= box.renderer.compile.mock.calls.length > 0
    })
    box.renderer.compile.mockClear()
    renderer.throw(planOf([die(6, 2)], 2), size)
    expect(box.renderer.compile).toHaveBeenCalledWith(box.scene, box.camera)
    expect(compiledFirst).toBe(true)
  })

  it('applies a new dice colour at the next throw and frees the old label textures', () => {
    renderer.throw(planOf([die(6, 3)]), size)
    const oldLabels = box.DiceFactory.materials_cache.label
    renderer.setDiceColor('#3F78DC')
    expect(box.useDiceColor).not.toHaveBeenCalled()
    renderer.throw(planOf([die(6, 4)], 2), size)
    expect(box.useDiceColor).toHaveBeenCalledWith('#3f78dc')
    expect(oldLabels.composite.dispose).toHaveBeenCalled()
    expect(oldLabels.bump.dispose).toHaveBeenCalled()
    renderer.throw(planOf([die(6, 5)], 3), size)
    expect(box.useDiceColor).toHaveBeenCalledTimes(1)
  })

  it('does not re-apply the copper colour it started with', () => {
    renderer.setDiceColor('#D67A3E')
    renderer.throw(planOf([die(6, 3)]), size)
    expect(box.useDiceColor).not.toHaveBeenCalled()
  })
})

describe('engine life', () => {
  it('starts the box once and shares a failed start', async () => {
    const createBox = vi.fn(async () => {
      throw new Error('WebGL is not available')
    })
    const failing = createDiceRenderer(createBox, clock.frame, clock.now)
    await expect(failing.init({ id: 'a' })).rejects.toThrow('WebGL is not available')
    await expect(failing.init({ id: 'a' })).rejects.toThrow('WebGL is not available')
    expect(createBox).toHaveBeenCalledTimes(1)
  })

  it('releases everything on dispose and survives the library rendering once more afterwards', () => {
    const host = document.createElement('div')
    document.body.appendChild(host)
    box = createFakeBox({ host })
    const owned = createDiceRenderer(async () => box, clock.frame, clock.now)
    return owned.init(host).then(() => {
      owned.throw(planOf([die(6, 3), die(6, 1, false)]), size)
      box.complete()
      const meshes = [...box.diceList]
      const labels = box.DiceFactory.materials_cache.label
      const { light, light_amb: ambient, desk } = box
      const gl = box.renderer
      owned.dispose()
      expect(box.clearDice).toHaveBeenCalled()
      for (const mesh of meshes) for (const m of mesh.material) expect(m.dispose).toHaveBeenCalled()
      expect(labels.composite.dispose).toHaveBeenCalled()
      expect(light.dispose).toHaveBeenCalled()
      expect(ambient.dispose).toHaveBeenCalled()
      expect(desk.geometry.dispose).toHaveBeenCalled()
      expect(gl.dispose).toHaveBeenCalled()
      expect(host.querySelector('canvas')).toBe(null)
      // The library's delayed render after clearDice() must not reach the disposed renderer.
      expect(() => box.renderer.render(box.scene, box.camera)).not.toThrow()
      expect(gl.render).toHaveBeenCalledTimes(1) // only the fade's render
      expect(() => owned.throw(planOf([die(6, 3)]), size)).not.toThrow()
    })
  })

  it('stops and tells its listeners when the WebGL context is lost', async () => {
    const host = document.createElement('div')
    box = createFakeBox({ host })
    const owned = createDiceRenderer(async () => box, clock.frame, clock.now)
    await owned.init(host)
    const lost = vi.fn()
    owned.onContextLost(lost)
    const onRest = vi.fn()
    owned.throw(planOf([die(6, 3)]), size, null, onRest)
    box.renderer.domElement.dispatchEvent(new Event('webglcontextlost'))
    expect(lost).toHaveBeenCalledTimes(1)
    expect(box.running).toBe(false)
    box.complete()
    expect(onRest).not.toHaveBeenCalled()
  })
})
