import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import BuilderView from './BuilderView.vue'
import QuickView from './QuickView.vue'
import { mountView, setUpView, press } from '../../tests/mountView.js'
import { rejects } from '../../tests/fakeBridge.js'
import { useQuickViewStore } from '../stores/quickView.js'
import { useRollsStore } from '../stores/rolls.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useBuilderStore } from '../stores/builder.js'
import { dieRoller } from '../dice/notation.js'

let fake
let wrapper
let pinia
let quickView
let navigation
let rolls
let favorites
let builder
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  quickView = useQuickViewStore()
  navigation = useNavigationStore()
  rolls = useRollsStore()
  favorites = useFavoritesStore()
  builder = useBuilderStore()
})

async function open(view = BuilderView) {
  wrapper = mountView(view, { pinia })
  await flushPromises()
  return wrapper
}

// Opens the builder the way the quick view's Add or the favourites view's Edit does.
async function openFor(kind, favorite) {
  navigation.go('builder')
  if (kind === 'add') builder.startAdd()
  else builder.startEdit(favorite)
  return open()
}

const field = (selector) => wrapper.find(selector)
async function type(selector, value) {
  await field(selector).setValue(value)
}
const submit = async () => {
  await wrapper.find('form').trigger('submit')
  await flushPromises()
}
const error = () => wrapper.find('.builder-error').text()

describe('composing a roll', () => {
  it('adds dice, counts them, steps the modifier and clears', async () => {
    await open()
    const die = (faces) => wrapper.findAll('.die-button').find((b) => b.attributes('aria-label') === `Add d${faces}`)
    await die(6).trigger('click')
    await die(6).trigger('click')
    await die(20).trigger('click')
    expect(builder.text).toBe('2d6+1d20')
    expect(wrapper.findAll('.die-button.is-selected').map((b) => b.attributes('aria-label'))).toEqual(['Add d6', 'Add d20'])
    expect(wrapper.findAll('.dice-quantities .counter-value').map((c) => c.text())).toEqual(['2d6', '1d20'])
    expect(wrapper.find('.modifier-value').text()).toBe('+0')
    await wrapper.find('[aria-label="Remove one d6"]').trigger('click')
    await wrapper.find('[aria-label="Add one d20"]').trigger('click')
    for (let i = 0; i < 3; i++) await wrapper.find('[aria-label="Decrease modifier"]').trigger('click')
    expect(builder.text).toBe('1d6+2d20-3')
    expect(wrapper.find('.modifier-value').text()).toBe('\u22123')
    await wrapper.findAll('button').find((b) => b.text() === 'Clear').trigger('click')
    expect(builder.text).toBe('')
    expect(wrapper.find('.dice-quantities').exists()).toBe(false)
  })

  it('allows a mode only for a single d20', async () => {
    await open()
    const modeButtons = () => wrapper.findAll('.mode-switch button')
    await type('#builder-expression', '2d20')
    expect(modeButtons().map((b) => b.attributes('disabled') !== undefined)).toEqual([false, true, true])
    await type('#builder-expression', '1d20+4')
    await modeButtons()[2].trigger('click')
    expect(modeButtons().map((b) => b.attributes('aria-pressed'))).toEqual(['false', 'false', 'true'])
    await type('#builder-expression', '1d20+1d4')
    expect(builder.mode).toBe('normal')
  })

  it('rolls 4d6dl1 with its label, remembers it and goes home', async () => {
    vi.spyOn(dieRoller, 'face').mockImplementation(((v) => () => v.shift())([5, 4, 1, 4]))
    navigation.go('builder')
    await open()
    await type('#builder-expression', '4d6dl1')
    await type('#builder-label', '  Strength ')
    await submit()
    expect(navigation.view).toBe('quick')
    expect(rolls.last.action).toEqual({ name: 'Strength', expression: '4d6dl1', mode: 'normal' })
    expect(rolls.last.total).toBe(13)
    expect(fake.callsOf('save_last_custom').map((c) => c.args)).toEqual([
      { roll: { name: 'Strength', expression: '4d6dl1', mode: 'normal' } },
    ])
  })

  it('stays with the notation message when the roll is refused', async () => {
    navigation.go('builder')
    await open()
    await type('#builder-expression', '3d5')
    await submit()
    expect(navigation.view).toBe('builder')
    expect(error()).toBe('Use d2, d3, d4, d6, d8, d10, d12, d20 or d100.')
    expect(wrapper.find('.builder-error').attributes('role')).toBe('alert')
    expect(rolls.rollCount).toBe(0)
  })

  it('focuses the expression field at mount', async () => {
    await open()
    expect(document.activeElement.id).toBe('builder-expression')
  })

  it('opens the notation guide and says where to go when that fails', async () => {
    await open()
    fake.answer('plugin:opener|open_url', rejects('refused'))
    const link = wrapper.find('.guide-link button')
    expect(link.attributes('aria-label')).toBe('Dice notation, opens in your browser')
    expect(link.text()).toBe('Dice notation ↗')
    await link.trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:opener|open_url').map((c) => c.args.url)).toEqual(['https://dicewick.app/guides/#dice-notation'])
    expect(wrapper.find('.guide-failed').text()).toBe("Couldn't open help. Visit dicewick.app/guides/.")
    fake.answer('plugin:opener|open_url', null)
    await link.trigger('click')
    await flushPromises()
    expect(wrapper.find('.guide-failed').exists()).toBe(false)
  })
})

describe('the favourite form', () => {
  it.each([
    ['no name', { expr: '1d20+5' }, 'Give this favorite a name.'],
    ['an empty expression', { expr: '', name: 'X' }, 'Enter a dice expression, for example 2d6+3.'],
    ['a broken damage', { expr: '1d20', name: 'X', damage: '1d8+' }, 'Follow-up damage: Use dice and whole numbers, for example 4d6dl1+2.'],
    ['a critical without damage', { expr: '1d20', name: 'X', critical: '2d8+3' }, 'Add follow-up damage to use critical damage.'],
  ])('refuses %s in the builder error line and saves nothing', async (_, input, message) => {
    await openFor('add')
    await type('#builder-expression', input.expr)
    if (input.name) await type('.favorite-name-field', input.name)
    if (input.damage) await type('.favorite-damage-field', input.damage)
    if (input.critical) await type('.favorite-critical-field', input.critical)
    await wrapper.find('.favorite-save').trigger('click')
    await flushPromises()
    expect(error()).toBe(message)
    expect(favorites.items).toHaveLength(0)
    expect(fake.callsOf('save_favorites')).toHaveLength(0)
  })

  it('hides the critical field for 2d20 and stores mode normal without the earlier critical', async () => {
    await openFor('add')
    await type('#builder-expression', '1d20')
    await wrapper.findAll('.mode-switch button')[1].trigger('click')
    await type('.favorite-name-field', 'Twice')
    await type('.favorite-critical-field', '2d8+3')
    builder.text = '2d20'
    await nextTick()
    expect(wrapper.find('.favorite-critical-field').exists()).toBe(false)
    await wrapper.find('.favorite-save').trigger('click')
    await flushPromises()
    expect(favorites.items.map(({ id, ...rest }) => rest)).toEqual([{ name: 'Twice', expression: '2d20', mode: 'normal' }])
  })

  it('saves a favourite with follow-ups and a shortcut in the order the form holds them', async () => {
    await openFor('add')
    await type('#builder-expression', '1d20+5')
    await type('.favorite-name-field', 'Longsword')
    await type('.favorite-damage-field', '1d8+3')
    await type('.favorite-critical-field', '2d8+3')
    await wrapper.find('.shortcut-recorder button').trigger('click')
    press('k', { code: 'KeyK', ctrlKey: true, shiftKey: true })
    await flushPromises()
    expect(fake.callsOf('check_favorite_shortcut').map((c) => c.args)).toEqual([{ id: '', accelerator: 'Control+Shift+K' }])
    expect(wrapper.find('.recorder-keys').text()).toBe('Control+Shift+K')
    await submit()
    const saved = fake.callsOf('save_favorites').at(-1).args.favorites
    expect(saved).toHaveLength(1)
    const { id, ...rest } = saved[0]
    expect(id).toMatch(/^[0-9a-f-]{36}$/)
    expect(Object.entries(rest)).toEqual([
      ['name', 'Longsword'], ['expression', '1d20+5'], ['mode', 'normal'],
      ['damage', '1d8+3'], ['critical', '2d8+3'], ['shortcut', 'Control+Shift+K'],
    ])
  })

  it('edits a favourite in place and keeps its id', async () => {
    favorites.hydrate([
      { id: 'a', name: 'A', expression: '1d6', mode: 'normal' },
      { id: 'b', name: 'Bow', expression: '1d20+2', mode: 'advantage', damage: '1d6' },
    ])
    navigation.go('favorites')
    await openFor('edit', favorites.items[1])
    expect(document.activeElement.classList.contains('favorite-name-field')).toBe(true)
    expect(wrapper.find('.favorite-name-field').element.value).toBe('Bow')
    expect(wrapper.find('.favorite-save').text()).toBe('Save changes')
    await type('.favorite-name-field', 'Longbow')
    await submit()
    expect(favorites.items.map((f) => f.id)).toEqual(['a', 'b'])
    expect(favorites.items[1]).toEqual({ id: 'b', name: 'Longbow', expression: '1d20+2', mode: 'advantage', damage: '1d6' })
    expect(navigation.view).toBe('favorites')
    expect([builder.editingId, builder.adding]).toEqual([null, false])
  })

  it('keeps the old shortcut after a conflict and says it still works', async () => {
    favorites.hydrate([{ id: 'a', name: 'A', expression: '1d6', mode: 'normal', shortcut: 'Alt+1' }])
    fake.answer('check_favorite_shortcut', ({ accelerator }) => ({ kind: 'conflict', accelerator }))
    await openFor('edit', favorites.items[0])
    await wrapper.find('.shortcut-recorder button').trigger('click')
    press('ArrowUp', { code: 'ArrowUp', altKey: true })
    await flushPromises()
    expect(fake.callsOf('check_favorite_shortcut').map((c) => c.args)).toEqual([{ id: 'a', accelerator: 'Alt+Up' }])
    expect(wrapper.find('.shortcut-message').text()).toBe('Alt+Up is in use by another app. Your previous shortcut still works.')
    expect(wrapper.find('.recorder-keys').text()).toBe('Alt+1')
  })

  it.each([
    ['a working shortcut', [], 'check failed', "That shortcut can't be used. Your previous shortcut still works."],
    ['an unavailable shortcut', ['a'], 'check failed', "That shortcut can't be used."],
  ])('counts a failed check as unusable, with %s before', async (_, unavailable, reason, message) => {
    favorites.hydrate([{ id: 'a', name: 'A', expression: '1d6', mode: 'normal', shortcut: 'Alt+1' }], unavailable)
    fake.answer('check_favorite_shortcut', rejects(reason))
    await openFor('edit', favorites.items[0])
    await wrapper.find('.shortcut-recorder button').trigger('click')
    press('/', { code: 'Slash', metaKey: true })
    await flushPromises()
    expect(fake.callsOf('check_favorite_shortcut').map((c) => c.args.accelerator)).toEqual(['Super+/'])
    expect(wrapper.find('.shortcut-message').text()).toBe(message)
  })

  it('clears the shortcut and gives the focus back to the recorder', async () => {
    favorites.hydrate([{ id: 'a', name: 'A', expression: '1d6', mode: 'normal', shortcut: 'Alt+1' }])
    await openFor('edit', favorites.items[0])
    const clear = wrapper.find('[aria-label="Clear shortcut"]')
    await clear.trigger('click')
    await flushPromises()
    expect(wrapper.find('[aria-label="Clear shortcut"]').exists()).toBe(false)
    expect(wrapper.find('.recorder-empty').text()).toBe('None')
    expect(document.activeElement.getAttribute('aria-label')).toBe('Set shortcut')
    await submit()
    expect(favorites.items[0].shortcut).toBeUndefined()
  })

  it.each([
    ['a new favourite', null, true],
    ['the 21st favourite', 'late', true],
    ['the 20th favourite', 'f19', false],
  ])('shows the limit line for %s', async (_, editing, shown) => {
    const items = Array.from({ length: 20 }, (_, i) => ({ id: `f${i}`, name: `F${i}`, expression: '1d6', mode: 'normal', shortcut: `Alt+F${(i % 12) + 1}` }))
    items.push({ id: 'late', name: 'Late', expression: '1d6', mode: 'normal' })
    favorites.hydrate(items)
    await (editing ? openFor('edit', favorites.items.find((f) => f.id === editing)) : openFor('add'))
    if (!editing || editing === 'late') {
      await wrapper.find('.shortcut-recorder button').trigger('click')
      press('k', { code: 'KeyK', ctrlKey: true })
      await flushPromises()
    }
    expect(wrapper.find('.shortcut-limit').text()).toBe(
      shown ? 'Only the first 20 favorites with a shortcut keep theirs. This one would not work until another is cleared.' : '',
    )
  })

  it('marks the form open while it exists', async () => {
    await open()
    expect(builder.favoriteFormOpen).toBe(false)
    await wrapper.findAll('button').find((b) => b.text() === 'Save as favorite').trigger('click')
    expect(builder.favoriteFormOpen).toBe(true)
    expect(document.activeElement.classList.contains('favorite-name-field')).toBe(true)
    await wrapper.findAll('.favorite-form button').find((b) => b.text() === 'Cancel').trigger('click')
    expect(builder.favoriteFormOpen).toBe(false)
    expect(wrapper.find('.builder-roll').exists()).toBe(true)
  })

  it('drops an edit left with the Back button', async () => {
    favorites.hydrate([{ id: 'a', name: 'A', expression: '1d6', mode: 'normal' }])
    await openFor('edit', favorites.items[0])
    wrapper.unmount()
    wrapper = null
    expect([builder.editingId, builder.text, builder.favoriteFormOpen]).toEqual([null, '', false])
  })
})

describe('adding from the quick view', () => {
  it('returns to page 2 with the focus on a new sixth favourite', async () => {
    favorites.hydrate(Array.from({ length: 5 }, (_, i) => ({ id: `f${i}`, name: `F${i}`, expression: '1d6', mode: 'normal' })))
    await open(QuickView)
    await wrapper.find('[aria-label="Add favorite"]').trigger('click')
    wrapper.unmount()
    await open(BuilderView)
    expect(document.activeElement.id).toBe('builder-expression')
    await type('#builder-expression', '2d6+1')
    await type('.favorite-name-field', 'Sixth')
    await submit()
    expect(navigation.view).toBe('quick')
    expect(quickView.favoritesPage).toBe(1)
    wrapper.unmount()
    await open(QuickView)
    await flushPromises()
    expect(wrapper.find('.pager-text').text()).toBe('Page 2 of 2')
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Sixth')
  })

  it('returns to the Add button when the new favourite is cancelled', async () => {
    await open(QuickView)
    await wrapper.find('[aria-label="Add favorite"]').trigger('click')
    wrapper.unmount()
    await open(BuilderView)
    await wrapper.findAll('.favorite-form button').find((b) => b.text() === 'Cancel').trigger('click')
    expect(navigation.view).toBe('quick')
    wrapper.unmount()
    await open(QuickView)
    await flushPromises()
    expect(document.activeElement.getAttribute('aria-label')).toBe('Add favorite')
  })
})
