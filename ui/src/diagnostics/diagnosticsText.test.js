import { describe, it, expect } from 'vitest'
import { formatRect, shortcutSentence } from './diagnosticsText.js'

describe('diagnostics texts', () => {
  it('writes a rectangle in the default number form, or says it is not known', () => {
    expect(formatRect({ x: 414, y: -8, width: 517.5, height: 480 })).toBe('414, -8 · 517.5 × 480')
    expect(formatRect(null)).toBe('Not known yet')
  })

  it.each([
    ['registered', 'Shortcut Alt+Shift+D is active'],
    ['conflict', 'Shortcut Alt+Shift+D is in use by another app'],
    ['reserved', 'Shortcut Alt+Shift+D is used by the system'],
    ['invalid', 'Shortcut Alt+Shift+D is not valid'],
    ['something_new', 'Shortcut Alt+Shift+D is not valid'],
  ])('says what a %s shortcut is', (kind, sentence) => {
    expect(shortcutSentence({ kind, accelerator: 'Alt+Shift+D' })).toBe(sentence)
  })
})
