import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { closePicker, guardPicker } from './guard.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'

let fake
let input
const reports = () => fake.callsOf('set_picker_open').map((c) => c.args)
const OPEN_FILE = { open: true, kind: 'file' }
const OPEN_COLOR = { open: true, kind: 'color' }
const CLOSED = { open: false }

beforeEach(() => {
  vi.useFakeTimers()
  fake = useFakeBridge()
  input = document.createElement('input')
  input.type = 'file'
  document.body.append(input)
})

afterEach(() => {
  closePicker()
  vi.useRealTimers()
  fake.restore()
  input.remove()
})

const fire = (target, type) => target.dispatchEvent(new Event(type))

describe('guardPicker', () => {
  // Each script: what happens after the picker opens, and whether it ends as a dismissal.
  it.each([
    ['a choice', () => fire(input, 'change'), false],
    ['a cancel', () => fire(input, 'cancel'), true],
    ['the focus back with no choice for 500 ms', () => (fire(window, 'focus'), vi.advanceTimersByTime(500)), true],
    ['a choice 499 ms after the focus came back', () => (fire(window, 'focus'), vi.advanceTimersByTime(499), fire(input, 'change')), false],
    [
      'a second focus that does not restart the wait',
      () => (fire(window, 'focus'), vi.advanceTimersByTime(400), fire(window, 'focus'), vi.advanceTimersByTime(100)),
      true,
    ],
    ['a cancel and then a late choice', () => (fire(input, 'cancel'), fire(input, 'change')), true],
    ['closePicker', () => closePicker(), true],
  ])('file picker ended by %s', async (_, script, dismissed) => {
    const onDismiss = vi.fn()
    const open = vi.fn(() => expect(reports()).toEqual([OPEN_FILE]))
    guardPicker(input, open, { onDismiss })
    expect(open).toHaveBeenCalledOnce()
    script()
    vi.advanceTimersByTime(2000)
    fire(input, 'change')
    fire(input, 'cancel')
    expect(reports()).toEqual([OPEN_FILE, CLOSED])
    expect(onDismiss).toHaveBeenCalledTimes(dismissed ? 1 : 0)
  })

  it('keeps a colour picker open when the focus comes back, until it reports', () => {
    const onDismiss = vi.fn()
    guardPicker(input, () => {}, { kind: 'color', onDismiss })
    fire(window, 'focus')
    vi.advanceTimersByTime(5000)
    expect(reports()).toEqual([OPEN_COLOR])
    fire(input, 'change')
    expect(reports()).toEqual([OPEN_COLOR, CLOSED])
    expect(onDismiss).not.toHaveBeenCalled()
  })

  it('ends as dismissed when the picker cannot be opened', () => {
    const onDismiss = vi.fn()
    guardPicker(input, () => { throw new Error('not allowed') }, { onDismiss })
    expect(reports()).toEqual([OPEN_FILE, CLOSED])
    expect(onDismiss).toHaveBeenCalledOnce()
  })

  it('dismisses the open guard before starting another', () => {
    const order = []
    guardPicker(input, () => order.push('open file'), { onDismiss: () => order.push('file dismissed') })
    const colour = document.createElement('input')
    guardPicker(colour, () => order.push('open colour'), { kind: 'color', onDismiss: () => order.push('colour dismissed') })
    expect(order).toEqual(['open file', 'file dismissed', 'open colour'])
    expect(reports()).toEqual([OPEN_FILE, CLOSED, OPEN_COLOR])
    fire(input, 'cancel') // the first guard no longer listens
    expect(order).toEqual(['open file', 'file dismissed', 'open colour'])
    closePicker()
    expect(order.at(-1)).toBe('colour dismissed')
  })

  it('does nothing on closePicker when no picker is open', () => {
    closePicker()
    expect(reports()).toEqual([])
  })

  it('ignores failures to report the picker', async () => {
    fake.answer('set_picker_open', rejects('no window'))
    const onDismiss = vi.fn()
    guardPicker(input, () => {}, { onDismiss })
    fire(input, 'cancel')
    await vi.runAllTimersAsync()
    expect(reports()).toEqual([OPEN_FILE, CLOSED])
    expect(onDismiss).toHaveBeenCalledOnce()
  })
})
