import { describe, it, expect, afterEach, vi } from 'vitest'
import { ref } from 'vue'
import { flushPromises } from '@vue/test-utils'
import { usePopoverSize, observeHeight } from './usePopoverSize.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

let fake
afterEach(() => {
  fake.restore()
  vi.unstubAllGlobals()
})

// A frame 300 px high whose panel shows 200 of its 500 px of content: natural height 600.
function elements({ offset = 300, client = 200, scroll = 500 } = {}) {
  return {
    frame: ref({ offsetHeight: offset }),
    panel: ref({ clientHeight: client, scrollHeight: scroll }),
    content: ref({}),
  }
}

function sized(options = {}) {
  const { frame, panel, content } = elements(options.heights)
  return usePopoverSize(frame, panel, content, { lifecycle: false, nextFrame: async () => {}, ...options })
}

describe('usePopoverSize', () => {
  it('only the newest answer sets the cap', async () => {
    fake = useFakeBridge()
    fake.hold('set_popover_size')
    const size = sized()
    size.onHeight(500)
    size.onHeight(620)
    const [first, second] = fake.held('set_popover_size')
    second.resolve({ width: 414, height: 620 })
    await flushPromises()
    first.resolve({ width: 414, height: 500 })
    await flushPromises()
    expect(size.cap.value).toBe(620)
    expect(fake.callsOf('set_popover_size').map((c) => c.args)).toEqual([
      { width: 414, height: 500 },
      { width: 414, height: 620 },
    ])
  })

  it('never asks above 800 and does not ask again for the same height', async () => {
    fake = useFakeBridge()
    const size = sized()
    size.onHeight(1200)
    size.onHeight(950)
    size.onHeight(640)
    await flushPromises()
    expect(fake.callsOf('set_popover_size').map((c) => c.args.height)).toEqual([800, 640])
    expect(size.cap.value).toBe(640)
  })

  it('forgets a failed height so the next measurement asks again', async () => {
    fake = useFakeBridge()
    fake.answerOnce('set_popover_size', rejects('no window'))
    const size = sized()
    size.onHeight(500)
    await flushPromises()
    size.onHeight(500)
    await flushPromises()
    expect(fake.callsOf('set_popover_size')).toHaveLength(2)
    expect(size.cap.value).toBe(500)
  })

  it('a failure of an older request does not forget the newer height', async () => {
    fake = useFakeBridge()
    fake.hold('set_popover_size')
    const size = sized()
    size.onHeight(500)
    size.onHeight(600)
    const [first, second] = fake.held('set_popover_size')
    first.reject('late failure')
    second.resolve({ width: 414, height: 600 })
    await flushPromises()
    size.onHeight(600)
    expect(fake.callsOf('set_popover_size')).toHaveLength(2)
  })

  it('a width change asks with the last height, or the natural height, and waits for the window', async () => {
    fake = useFakeBridge()
    let inner = 414
    const frames = []
    const size = sized({
      innerWidth: () => inner,
      nextFrame: async () => {
        frames.push(inner)
        if (frames.length === 2) inner = 562
      },
    })
    await size.setWidth(562)
    expect(fake.calls[0].args).toEqual({ width: 562, height: 600 })
    expect(frames).toEqual([414, 414])
    expect(size.width()).toBe(562)
    expect(size.setWidth(562)).toBe(size.setWidth(562)) // same width: the pending change itself
  })

  it('gives up waiting for the window after three frames', async () => {
    fake = useFakeBridge()
    let frames = 0
    const size = sized({ innerWidth: () => 414, nextFrame: async () => frames++ })
    await size.setWidth(720)
    expect(frames).toBe(3)
  })

  it('goes back to the previous width when the width change fails', async () => {
    fake = useFakeBridge()
    fake.answer('set_popover_size', rejects('no window'))
    const size = sized()
    await size.setWidth(720)
    expect(size.width()).toBe(414)
  })

  it('asks nothing for a width change while nothing can be measured', async () => {
    fake = useFakeBridge()
    const size = usePopoverSize(ref(null), ref(null), ref(null), { lifecycle: false })
    await size.setWidth(562)
    expect(fake.calls).toEqual([])
  })
})

describe('observeHeight', () => {
  it('watches all elements with one observer and reports only changed, rounded-up heights', () => {
    fake = useFakeBridge()
    const observers = []
    vi.stubGlobal('ResizeObserver', class {
      constructor(callback) {
        this.callback = callback
        this.targets = []
        observers.push(this)
      }
      observe(target) {
        this.targets.push(target)
      }
      disconnect() {
        this.disconnected = true
      }
    })
    let height = 480.2
    const heard = []
    const a = {}
    const b = {}
    const stop = observeHeight([a, b], () => height, (h) => heard.push(h))
    observers[0].callback()
    observers[0].callback()
    height = 480.9
    observers[0].callback()
    height = 530
    observers[0].callback()
    stop()
    expect(observers).toHaveLength(1)
    expect(observers[0].targets).toEqual([a, b])
    expect(heard).toEqual([481, 530])
    expect(observers[0].disconnected).toBe(true)
  })
})
