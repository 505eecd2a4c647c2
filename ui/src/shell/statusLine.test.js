import { describe, it, expect } from 'vitest'
import { statusText, statusMessages as m } from './statusLine.js'
import { readPendingRoll, passesLinkSwitch } from './pendingRoll.js'

describe('statusText', () => {
  it.each([
    [{}, ''],
    [{ saveFailed: true }, m.saveFailed],
    [{ loadFailed: true, recovered: true }, m.loadFailed],
    [{ recovered: true }, m.recovered],
    [{ notice: 'Posted to Discord.' }, 'Posted to Discord.'],
    [{ saveFailed: true, recovered: true, linkNotUnderstood: true, notice: 'N.' },
      `${m.saveFailed} ${m.recovered} ${m.linkNotUnderstood} N.`],
    [{ linkNotUnderstood: true, loadFailed: true }, `${m.loadFailed} ${m.linkNotUnderstood}`],
    [{ notice: 'N.', saveFailed: true }, `${m.saveFailed} N.`],
  ])('%j', (input, text) => {
    expect(statusText(input)).toBe(text)
  })

  it('has a sentence for every message, each shown alone when it alone applies', () => {
    for (const [key, sentence] of Object.entries(m)) {
      expect(sentence, key).toMatch(/^[A-Z][^\n]*\.$/)
      expect(statusText({ [key]: true }), key).toBe(sentence)
    }
  })
})

describe('readPendingRoll', () => {
  it.each([
    [{ kind: 'favorite', id: 'a', source: 'shortcut' }, { kind: 'favorite', id: 'a', source: 'shortcut' }],
    [{ kind: 'favorite', id: 'a', source: 'link', extra: 1 }, { kind: 'favorite', id: 'a', source: 'link' }],
    [{ kind: 'favorite', id: 'a', source: 'other' }, null],
    [{ kind: 'favorite', id: 3, source: 'link' }, null],
    [{ kind: 'roll', expression: '2d6' }, { kind: 'roll', expression: '2d6' }],
    [{ kind: 'roll' }, null],
    [{ kind: 'not_understood' }, { kind: 'not_understood' }],
    [{ kind: 'something' }, null],
    [null, null],
    [[{ kind: 'roll', expression: '2d6' }], null],
    ['roll', null],
    [42, null],
  ])('%j', (answer, request) => {
    expect(readPendingRoll(answer)).toEqual(request)
  })

  it.each([
    [{ kind: 'favorite', source: 'shortcut' }, false, true],
    [{ kind: 'favorite', source: 'link' }, false, false],
    [{ kind: 'roll' }, false, false],
    [{ kind: 'not_understood' }, false, false],
    [{ kind: 'roll' }, true, true],
    [{ kind: 'roll' }, undefined, false],
  ])('%j with links %s passes: %s', (request, allowLinks, passes) => {
    expect(passesLinkSwitch(request, allowLinks)).toBe(passes)
  })
})
