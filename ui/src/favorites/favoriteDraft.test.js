import { describe, it, expect } from 'vitest'
import { buildFavorite, shortcutWouldBeIgnored, favoriteFormMessages } from './favoriteDraft.js'

const base = { expression: '1d20+5', mode: 'advantage', name: 'Longsword', damage: '', critical: '', shortcut: '' }

describe('buildFavorite', () => {
  it.each([
    ['an empty expression', { expression: '  ' }, 'Enter a dice expression, for example 2d6+3.'],
    ['a broken expression before a missing name', { expression: '2d', name: '' }, 'Use dice and whole numbers, for example 4d6dl1+2.'],
    ['a name of spaces', { name: '   ' }, favoriteFormMessages.noName],
    ['a broken damage', { damage: '1d8+' }, 'Follow-up damage: Use dice and whole numbers, for example 4d6dl1+2.'],
    ['a broken critical', { damage: '1d8', critical: '2d7' }, 'Critical damage: Use d2, d3, d4, d6, d8, d10, d12, d20 or d100.'],
    ['a broken damage before a broken critical', { damage: 'x', critical: 'y' }, 'Follow-up damage: Use dice and whole numbers, for example 4d6dl1+2.'],
    ['a critical without damage', { critical: '2d8+3' }, 'Add follow-up damage to use critical damage.'],
  ])('refuses %s', (_, fields, message) => {
    expect(buildFavorite({ ...base, ...fields })).toEqual({ ok: false, message })
  })

  it.each([
    [
      'a single d20 with both follow-ups and a shortcut',
      { damage: ' 1d8+3 ', critical: '2d8+3', shortcut: 'Control+Shift+K' },
      { name: 'Longsword', expression: '1d20+5', mode: 'advantage', damage: '1d8+3', critical: '2d8+3', shortcut: 'Control+Shift+K' },
    ],
    [
      '2d20: mode normal, an earlier critical ignored',
      { expression: ' 2d20 ', damage: '1d6', critical: '2d8+3' },
      { name: 'Longsword', expression: '2d20', mode: 'normal', damage: '1d6' },
    ],
    [
      '2d20 with only a critical left over',
      { expression: '2d20', critical: 'junk' },
      { name: 'Longsword', expression: '2d20', mode: 'normal' },
    ],
    [
      'a long name cut to 36 characters',
      { name: `  ${'x'.repeat(35)}🐉tail  ` },
      { name: `${'x'.repeat(35)}🐉`, expression: '1d20+5', mode: 'advantage' },
    ],
  ])('stores %s', (_, fields, favorite) => {
    const built = buildFavorite({ ...base, ...fields })
    expect(built).toEqual({ ok: true, favorite })
    expect(Object.keys(built.favorite)).toEqual(Object.keys(favorite))
  })
})

describe('the shortcut limit', () => {
  const withShortcuts = (n, extra = []) => [
    ...Array.from({ length: n }, (_, i) => ({ id: `f${i}`, shortcut: `Alt+${i}` })),
    ...extra,
  ]

  it.each([
    ['a new favourite after 20 with shortcuts', withShortcuts(20), null, true],
    ['a new favourite after 19 with shortcuts', withShortcuts(19, [{ id: 'plain', shortcut: '' }]), null, false],
    ['the 21st favourite', withShortcuts(20, [{ id: 'late' }]), 'late', true],
    ['the 20th favourite', withShortcuts(20), 'f19', false],
    ['the first favourite', withShortcuts(25), 'f0', false],
    ['an edited favourite no longer listed', withShortcuts(20), 'gone', true],
  ])('%s: ignored %s', (_, items, editingId, ignored) => {
    expect(shortcutWouldBeIgnored(items, editingId)).toBe(ignored)
  })
})
