import { describe, it, expect } from 'vitest'
import { isTextEntry, pageStepOf, passesKeyGate } from './useHomeKeys.js'

describe('home-view key gate', () => {
  it.each([
    [{}, true],
    [{ shiftKey: true }, true],
    [{ ctrlKey: true }, false],
    [{ altKey: true }, false],
    [{ metaKey: true }, false],
    [{ repeat: true }, false],
  ])('%o passes: %s', (flags, passes) => {
    expect(passesKeyGate({ repeat: false, ctrlKey: false, altKey: false, metaKey: false, ...flags })).toBe(passes)
  })

  it.each([
    ['<input>', 'input', true],
    ['<textarea></textarea>', 'textarea', true],
    ['<select></select>', 'select', true],
    ['<div contenteditable=""><b>x</b></div>', 'b', true],
    ['<div contenteditable="true"><b>x</b></div>', 'b', true],
    ['<div contenteditable="false"><b>x</b></div>', 'b', false],
    ['<button>x</button>', 'button', false],
  ])('%s: target %s is a text entry: %s', (html, selector, entry) => {
    document.body.innerHTML = html
    expect(isTextEntry(document.body.querySelector(selector))).toBe(entry)
  })

  it.each([
    [{ key: '[' }, -1],
    [{ key: 'PageUp' }, -1],
    [{ key: 'ü', code: 'BracketLeft' }, -1],
    [{ key: ']' }, 1],
    [{ key: 'PageDown' }, 1],
    [{ key: '+', code: 'BracketRight' }, 1],
    [{ key: 'd', code: 'KeyD' }, 0],
  ])('%o steps %i', (event, step) => {
    expect(pageStepOf(event)).toBe(step)
  })
})
