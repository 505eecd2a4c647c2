import { describe, it, expect } from 'vitest'
import {
  keyFromCode,
  acceleratorFromEvent,
  displayAccelerator,
  ariaKeyShortcuts,
  shortcutProblemMessage,
} from './accelerators.js'

describe('keyFromCode', () => {
  it.each([
    ['KeyA', 'A'],
    ['KeyZ', 'Z'],
    ['Digit0', '0'],
    ['Digit9', '9'],
    ['F1', 'F1'],
    ['F12', 'F12'],
    ['F13', null],
    ['F0', null],
    ['Space', 'Space'],
    ['PageDown', 'PageDown'],
    ['ArrowUp', 'Up'],
    ['ArrowLeft', 'Left'],
    ['Minus', '-'],
    ['Equal', '='],
    ['Comma', ','],
    ['Period', '.'],
    ['Slash', '/'],
    ['Numpad1', null],
    ['BracketLeft', null],
    ['ShiftLeft', null],
    ['Keya', null],
    ['toString', null],
    ['', null],
  ])('%s gives %s', (code, key) => {
    expect(keyFromCode(code)).toBe(key)
  })
})

describe('acceleratorFromEvent', () => {
  it.each([
    [{ ctrlKey: true, shiftKey: true, code: 'KeyK' }, 'Control+Shift+K'],
    [{ altKey: true, code: 'ArrowUp' }, 'Alt+Up'],
    [{ metaKey: true, code: 'Slash' }, 'Super+/'],
    [{ ctrlKey: true, altKey: true, code: 'F5' }, 'Control+Alt+F5'],
    [{ metaKey: true, shiftKey: true, altKey: true, ctrlKey: true, code: 'Digit3' }, 'Control+Alt+Shift+Super+3'],
    // The physical key counts, not the character a layout puts on it.
    [{ ctrlKey: true, code: 'KeyQ', key: 'a' }, 'Control+Q'],
    [{ shiftKey: true, code: 'KeyK' }, null],
    [{ code: 'KeyK' }, null],
    [{ ctrlKey: true, code: 'ControlLeft' }, null],
    [{ altKey: true, code: 'Numpad5' }, null],
  ])('%o gives %s', (event, accelerator) => {
    expect(acceleratorFromEvent(event)).toBe(accelerator)
  })
})

describe('shortcut texts', () => {
  it.each([
    ['Control+Shift+K', 'Control+Shift+K'],
    ['Super+/', 'Meta+/'],
    ['Alt+Up', 'Alt+ArrowUp'],
    ['Control+Down', 'Control+ArrowDown'],
    ['Super+Left', 'Meta+ArrowLeft'],
    ['Alt+Right', 'Alt+ArrowRight'],
    ['Control+Alt+F5', 'Control+Alt+F5'],
  ])('%s is %s for assistive technology, shown unchanged', (accelerator, aria) => {
    expect(ariaKeyShortcuts(accelerator)).toBe(aria)
    expect(displayAccelerator(accelerator)).toBe(accelerator)
  })

  it.each([
    [{ kind: 'registered', accelerator: 'Alt+K' }, true, ''],
    [{ kind: 'conflict', accelerator: 'Alt+K' }, false, 'Alt+K is in use by another app.'],
    [{ kind: 'conflict', accelerator: 'Alt+K' }, true, 'Alt+K is in use by another app. Your previous shortcut still works.'],
    [{ kind: 'invalid', accelerator: 'Alt+K' }, false, "That shortcut can't be used."],
    [{ kind: 'invalid', accelerator: '' }, true, "That shortcut can't be used. Your previous shortcut still works."],
    [{ kind: 'reserved', accelerator: 'Control+C' }, false, 'That combination is used by the system. Choose another.'],
    [{ kind: 'reserved', accelerator: 'Control+C' }, true, 'That combination is used by the system. Choose another. Your previous shortcut still works.'],
  ])('%o (previous works: %s) reads %j', (status, previous, message) => {
    expect(shortcutProblemMessage(status, previous)).toBe(message)
  })
})
