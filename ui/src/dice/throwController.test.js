import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { nextTick, reactive } from 'vue'
import { createPinia, setActivePinia } from 'pinia'
import { createThrowController } from './throwController.js'
import { useDiceStore } from '../stores/dice.js'
import { useFakeBridge } from '../../tests/fakeBridge.js'

const die = (faces, value, kept = true) => ({ faces, value, kept, sign: 1 })
const dice = (count, faces = 6) => Array.from({ length: count }, (_, i) => die(faces, (i % faces) + 1))

// Lets every pending promise step and post-render watcher run.
async function settle() {
  for (let i = 0; i < 10; i += 1) {
    await nextTick()
    await Promise.resolve()
  }
}

function fakeRenderer() {
  const throws = []
  let lost = null
  return {
    throws,
    init: vi.fn(async () => {}),
    throw: vi.fn((plan, size, onComplete, onRest) => throws.push({ plan, size, onComplete, onRest })),
    stop: vi.fn(),
    fadeUncounted: vi.fn(),
    redraw: vi.fn(),
    dispose: vi.fn(),
    onContextLost(listener) {
      lost = listener
      return () => (lost = null)
    },
    loseContext: () => lost?.(),
  }
}

let fake
let store
let rolls
let renderer
let parking
let host
let tray
let widths
let sounds
let controller

function roll(result) {
  rolls.last = result
  rolls.rollCount += 1
  store.rolled(rolls.rollCount, result.dice.length > 0)
}

function make(overrides = {}) {
  controller = createThrowController({
    renderer,
    host,
    parking,
    setWidth: async (w) => widths.push(w),
    nextFrame: async () => {},
    onThrown: (r, n) => sounds.push(['thrown', r, n]),
    onRest: (r, n) => sounds.push(['landed', r, n]),
    dice: store,
    rolls,
    ...overrides,
  })
  return controller
}

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  store = useDiceStore()
  rolls = reactive({ rollCount: 0, last: null })
  renderer = fakeRenderer()
  parking = document.createElement('div')
  host = document.createElement('div')
  host.id = 'dice-scene-test'
  tray = document.createElement('div')
  document.body.append(parking, tray)
  tray.appendChild(host)
  Object.defineProperty(host, 'clientWidth', { configurable: true, get: () => (tray.contains(host) ? 360 : 0) })
  Object.defineProperty(host, 'clientHeight', { configurable: true, get: () => 133 })
  widths = []
  sounds = []
})

afterEach(() => {
  controller?.dispose()
  document.body.replaceChildren()
  fake.restore()
})

describe('throwing each new roll', () => {
  it('sizes the popover, starts the engine and throws the plan of the roll', async () => {
    make()
    roll({ dice: dice(5) })
    await settle()
    expect(widths).toEqual([562])
    expect(renderer.init).toHaveBeenCalledWith(host)
    expect(store.status).toBe('ready')
    expect(renderer.throws).toHaveLength(1)
    const [{ plan, size }] = renderer.throws
    expect(plan).toEqual(store.plan)
    expect(plan.pieces).toHaveLength(5)
    expect(size).toEqual({ width: 360, height: 133 })
    expect(store.trayState).toBe('rolling')
    expect(sounds).toEqual([['thrown', 1, 5]])
  })

  it('reveals the held result when the dice rest and settles the tray on completion', async () => {
    make()
    roll({ dice: dice(2) })
    expect(store.heldRoll).toBe(1)
    await settle()
    const [t] = renderer.throws
    t.onRest()
    expect(store.heldRoll).toBe(null)
    expect(sounds).toEqual([['thrown', 1, 2], ['landed', 1, 2]])
    t.onComplete()
    expect(store.trayState).toBe('settled')
  })

  it('shows only the second of two quick rolls; the first one\'s callbacks change nothing', async () => {
    make()
    roll({ dice: dice(2) })
    await settle()
    roll({ dice: dice(3) })
    await settle()
    const [first, second] = renderer.throws
    expect(store.heldRoll).toBe(2)
    first.onRest()
    first.onComplete()
    expect(store.heldRoll).toBe(2)
    expect(store.trayState).toBe('rolling')
    expect(sounds.filter((s) => s[0] === 'landed')).toEqual([])
    second.onRest()
    expect(store.heldRoll).toBe(null)
  })

  it('supersedes a roll still waiting for the popover width', async () => {
    const pending = []
    make({ setWidth: (w) => new Promise((resolve) => pending.push(() => resolve(w))) })
    roll({ dice: dice(2) })
    await settle()
    roll({ dice: dice(9) })
    await settle()
    pending.forEach((resolve) => resolve())
    await settle()
    expect(renderer.throws.map((t) => t.plan.pieces.length)).toEqual([9])
  })

  it('shows no tray and the compact width for a roll without dice', async () => {
    make()
    roll({ dice: dice(9) })
    await settle()
    roll({ dice: [] })
    await settle()
    expect(widths).toEqual([720, 414])
    expect(renderer.stop).toHaveBeenCalled()
    expect(store.trayState).toBe('empty')
    expect(renderer.throws).toHaveLength(1)
  })

  it('narrows and empties the tray when 3D is switched off, and throws again when it is switched on', async () => {
    make()
    roll({ dice: dice(4) })
    await settle()
    await store.toggle()
    await settle()
    expect(widths).toEqual([562, 414])
    expect(store.trayState).toBe('empty')
    expect(store.heldRoll).toBe(null)
    await store.toggle()
    await settle()
    expect(widths).toEqual([562, 414, 562])
    expect(renderer.throws).toHaveLength(2)
    expect(renderer.throws[1].plan.seed).toBe(renderer.throws[0].plan.seed)
  })

  it('warms the engine when 3D is switched on before any roll', async () => {
    store.hydrate(false, false)
    make()
    await store.toggle()
    await settle()
    expect(renderer.init).toHaveBeenCalledTimes(1)
    expect(store.plan).toBe(null)
  })
})

describe('deferring throws the user cannot see', () => {
  it('throws the same dice again when the popover is shown after a hide in mid-throw', async () => {
    make()
    roll({ dice: dice(3) })
    await settle()
    const [first] = renderer.throws
    controller.setVisible(false)
    expect(renderer.stop).toHaveBeenCalled()
    expect(store.trayState).toBe('empty')
    first.onRest()
    first.onComplete()
    expect(store.trayState).toBe('empty')
    controller.setVisible(true)
    await settle()
    expect(renderer.throws).toHaveLength(2)
    expect(renderer.throws[1].plan).toBe(first.plan)
    expect(store.trayState).toBe('rolling')
  })

  it('keeps settled dice when hidden after rest but before completion, fading the uncounted ones', async () => {
    make()
    roll({ dice: dice(3) })
    await settle()
    renderer.throws[0].onRest()
    controller.setVisible(false)
    expect(store.trayState).toBe('settled')
    expect(renderer.fadeUncounted).toHaveBeenCalled()
    controller.setVisible(true)
    await settle()
    expect(renderer.throws).toHaveLength(1)
  })

  it('waits while hidden and throws when shown', async () => {
    make()
    controller.setVisible(false)
    roll({ dice: dice(2) })
    await settle()
    expect(renderer.throws).toHaveLength(0)
    controller.setVisible(true)
    await settle()
    expect(renderer.throws).toHaveLength(1)
  })

  it.each([
    ['parked', () => parking.appendChild(host)],
    ['not in the page', () => host.remove()],
  ])('waits while the scene is %s and throws once a tray takes it', async (_, away) => {
    make()
    away()
    roll({ dice: dice(2) })
    await settle()
    expect(renderer.throws).toHaveLength(0)
    controller.attached() // nothing changed yet
    await settle()
    expect(renderer.throws).toHaveLength(0)
    tray.appendChild(host)
    controller.attached()
    await settle()
    expect(renderer.throws).toHaveLength(1)
  })

  it.each([
    ['a tray takes the scene in again after another view', () => parking.appendChild(host), () => {
      tray.appendChild(host)
      controller.attached()
    }],
    ['the popover is shown again', () => controller.setVisible(false), () => controller.setVisible(true)],
  ])('draws the resting dice again when %s, throwing nothing', async (_, away, back) => {
    make()
    roll({ dice: dice(2) })
    await settle()
    renderer.throws[0].onRest()
    renderer.throws[0].onComplete()
    away()
    controller.attached() // still away: nothing to draw
    expect(renderer.redraw).not.toHaveBeenCalled()
    back()
    await settle()
    expect([renderer.redraw.mock.calls.length, renderer.throws.length, store.trayState]).toEqual([1, 1, 'settled'])
  })

  it('draws nothing again over dice still rolling or with nothing thrown', async () => {
    make()
    controller.attached()
    roll({ dice: dice(2) })
    await settle()
    controller.attached()
    expect(renderer.redraw).not.toHaveBeenCalled()
  })

  it('waits while the tray is zero wide', async () => {
    make()
    Object.defineProperty(host, 'clientWidth', { configurable: true, get: () => 0 })
    roll({ dice: dice(2) })
    await settle()
    expect(renderer.throws).toHaveLength(0)
  })

  it('forgets a deferred throw once a newer roll comes', async () => {
    make()
    parking.appendChild(host)
    roll({ dice: dice(2) })
    await settle()
    roll({ dice: [] })
    await settle()
    tray.appendChild(host)
    controller.attached()
    await settle()
    expect(renderer.throws).toHaveLength(0)
  })
})

describe('engine failures', () => {
  it('marks 3D unavailable when the engine fails to start, showing the result at once', async () => {
    renderer.init.mockRejectedValue(new Error('WebGL is not available'))
    host.appendChild(document.createElement('canvas'))
    make()
    roll({ dice: dice(2) })
    expect(store.heldRoll).toBe(1)
    await settle()
    expect(store.status).toBe('unavailable')
    expect(store.heldRoll).toBe(null)
    expect(host.childElementCount).toBe(0)
    expect(widths).toEqual([414, 414])
    roll({ dice: dice(2) })
    expect(store.heldRoll).toBe(null)
    await settle()
    expect(renderer.init).toHaveBeenCalledTimes(1)
    expect(renderer.throws).toHaveLength(0)
  })

  it('shares one engine start between the warm-up and the first roll', async () => {
    let finish
    renderer.init.mockImplementation(() => new Promise((resolve) => (finish = resolve)))
    make()
    controller.warm()
    expect(store.status).toBe('loading')
    roll({ dice: dice(2) })
    await settle()
    controller.warm()
    finish()
    await settle()
    expect(renderer.init).toHaveBeenCalledTimes(1)
    expect(renderer.throws).toHaveLength(1)
  })

  it('does not warm up when 3D is off', async () => {
    store.hydrate(false, false)
    make()
    controller.warm()
    await settle()
    expect(renderer.init).not.toHaveBeenCalled()
  })

  it('marks 3D unavailable when a throw fails', async () => {
    renderer.throw.mockImplementation(() => {
      throw new Error('context gone')
    })
    make()
    roll({ dice: dice(2) })
    await settle()
    expect(store.status).toBe('unavailable')
    expect(store.trayState).toBe('empty')
    expect(store.heldRoll).toBe(null)
  })

  it('falls back to the result without dice when the WebGL context is lost', async () => {
    make()
    roll({ dice: dice(2) })
    await settle()
    renderer.loseContext()
    await settle()
    expect(store.status).toBe('unavailable')
    expect(store.heldRoll).toBe(null)
    expect(store.trayState).toBe('empty')
    expect(store.trayVisible).toBe(false)
  })

  it('disposes the renderer only after a start in progress has ended', async () => {
    let finish
    renderer.init.mockImplementation(() => new Promise((resolve) => (finish = resolve)))
    make()
    controller.warm()
    const done = controller.dispose()
    await settle()
    expect(renderer.dispose).not.toHaveBeenCalled()
    finish()
    await done
    expect(renderer.dispose).toHaveBeenCalledTimes(1)
    roll({ dice: dice(2) })
    await settle()
    expect(renderer.throws).toHaveLength(0)
  })
})
