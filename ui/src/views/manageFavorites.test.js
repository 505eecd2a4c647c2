import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import ManageFavorites from './ManageFavorites.vue'
import BuilderView from './BuilderView.vue'
import App from '../App.vue'
import { mountView, setUpView, press } from '../../tests/mountView.js'
import { defaultState } from '../../tests/fakeBridge.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useBuilderStore } from '../stores/builder.js'

vi.mock('../dice/diceBox.js', () => ({ createDiceBox: () => new Promise(() => {}) }))
vi.mock('../perf/perfRun.js', () => ({ runPerfReport: async () => {} }))

const favorite = (i, extra = {}) => ({ id: `f${i}`, name: `Fav ${i}`, expression: `1d6+${i}`, mode: 'normal', ...extra })
const list = (n) => Array.from({ length: n }, (_, i) => favorite(i + 1))

let fake
let wrapper
let pinia
let navigation
let favorites
let builder
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  navigation = useNavigationStore()
  favorites = useFavoritesStore()
  builder = useBuilderStore()
})

async function open(items, unavailable = []) {
  favorites.hydrate(items, unavailable)
  navigation.go('favorites')
  wrapper = mountView(ManageFavorites, { pinia })
  await flushPromises()
}

const names = () => wrapper.findAll('.manage-name').map((n) => n.text())
const button = (label) => wrapper.find(`button[aria-label="${label}"]`)
const focused = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent
const savedIds = () => fake.callsOf('save_favorites').map((c) => c.args.favorites.map((f) => f.id))

describe('the list', () => {
  it('shows each favourite with its key hint, shortcut and notation in store order', async () => {
    await open([
      favorite(1, { expression: '2d6+1d4-1', shortcut: 'Control+Alt+1' }),
      favorite(2, { shortcut: 'Control+Alt+2' }),
      favorite(3, { expression: 'not dice' }),
      ...list(6).slice(3),
    ], ['f2'])
    expect(wrapper.find('ol.manage-list').attributes('aria-label')).toBe('Favorites')
    expect(names()).toEqual(['Fav 1', 'Fav 2', 'Fav 3', 'Fav 4', 'Fav 5', 'Fav 6'])
    expect(wrapper.findAll('.key-hint').map((k) => k.text())).toEqual(['1', '2', '3', '4', '5', '1'])
    const rows = wrapper.findAll('.manage-row')
    expect(rows[0].find('.manage-shortcut').text()).toBe('Control+Alt+1')
    expect(rows[0].find('.manage-shortcut').attributes('title')).toBe('Shortcut')
    expect(rows[1].find('.manage-shortcut').text()).toBe('Shortcut unavailable')
    expect(rows[1].find('.manage-shortcut').classes()).toContain('unavailable')
    expect(rows[2].find('.manage-shortcut').exists()).toBe(false)
    expect(wrapper.findAll('.manage-notation').map((n) => n.text()).slice(0, 3)).toEqual(['2d6 + 1d4 - 1', '1d6 + 2', 'not dice'])
    expect(rows[0].find('.drag-handle').attributes()).toMatchObject({ draggable: 'true', 'aria-hidden': 'true' })
    expect(rows[0].findAll('button').map((b) => b.attributes('aria-label'))).toEqual(
      ['Move Fav 1 up', 'Move Fav 1 down', 'Edit Fav 1', 'Remove Fav 1'],
    )
    expect(wrapper.find('.add-favorite').classes()).toContain('quiet')
  })

  it('disables the arrow that leads nowhere, both of them on a single row', async () => {
    await open(list(1))
    expect(button('Move Fav 1 up').attributes('disabled')).toBeDefined()
    expect(button('Move Fav 1 down').attributes('disabled')).toBeDefined()
    wrapper.unmount()
    await open(list(3))
    const disabled = wrapper.findAll('.row-button').filter((b) => b.attributes('disabled') !== undefined)
    expect(disabled.map((b) => b.attributes('aria-label'))).toEqual(['Move Fav 1 up', 'Move Fav 3 down'])
  })

  it('says so when there are none, with Add as the primary button', async () => {
    await open([])
    expect(wrapper.find('.manage-list').exists()).toBe(false)
    expect(wrapper.find('.empty').text()).toBe('No favorites yet.')
    expect(wrapper.find('.add-favorite').classes()).toContain('primary')
  })
})

describe('moving with the arrows', () => {
  it.each([
    ['the second up: it is first and the focus is on its down arrow', 'Move Fav 2 up', ['f2', 'f1', 'f3'], 'Move Fav 2 down'],
    ['the first down: the focus stays on its down arrow', 'Move Fav 1 down', ['f2', 'f1', 'f3'], 'Move Fav 1 down'],
    ['the second down to the bottom: the focus goes to its up arrow', 'Move Fav 2 down', ['f1', 'f3', 'f2'], 'Move Fav 2 up'],
  ])('moves %s', async (_name, label, order, focus) => {
    await open(list(3))
    button(label).element.focus()
    await button(label).trigger('click')
    await flushPromises()
    expect(favorites.items.map((f) => f.id)).toEqual(order)
    expect(savedIds()).toEqual([order])
    expect(focused()).toBe(focus)
  })
})

describe('drag and drop', () => {
  function drag(from, to) {
    const data = new Map()
    const dataTransfer = { setData: (t, v) => data.set(t, v), getData: (t) => data.get(t), effectAllowed: 'none' }
    const rows = wrapper.findAll('.manage-row')
    const start = new Event('dragstart', { bubbles: true })
    start.dataTransfer = dataTransfer
    rows[from].find('.drag-handle').element.dispatchEvent(start)
    const over = new Event('dragover', { bubbles: true, cancelable: true })
    rows[to].element.dispatchEvent(over)
    const drop = new Event('drop', { bubbles: true, cancelable: true })
    rows[to].element.dispatchEvent(drop)
    rows[from].find('.drag-handle').element.dispatchEvent(new Event('dragend', { bubbles: true }))
    return { data, dataTransfer, over, drop }
  }

  it.each([
    ['down: after the row it lands on', 0, 2, ['f2', 'f3', 'f1', 'f4']],
    ['up: before the row it lands on', 3, 1, ['f1', 'f4', 'f2', 'f3']],
    ['on itself: the order is kept and saved again', 1, 1, ['f1', 'f2', 'f3', 'f4']],
  ])('moves a row dragged %s', async (_name, from, to, order) => {
    await open(list(4))
    const { data, dataTransfer, over, drop } = drag(from, to)
    await flushPromises()
    expect(data.get('text/plain')).toBe(`f${from + 1}`)
    expect(dataTransfer.effectAllowed).toBe('move')
    expect(over.defaultPrevented && drop.defaultPrevented).toBe(true)
    expect(favorites.items.map((f) => f.id)).toEqual(order)
    expect(savedIds()).toEqual([order])
  })

  it('ignores a drop when no drag of its own is under way', async () => {
    await open(list(3))
    const over = new Event('dragover', { bubbles: true, cancelable: true })
    const drop = new Event('drop', { bubbles: true, cancelable: true })
    const row = wrapper.findAll('.manage-row')[0].element
    row.dispatchEvent(over)
    row.dispatchEvent(drop)
    await flushPromises()
    expect([over.defaultPrevented, drop.defaultPrevented]).toEqual([false, false])
    expect(fake.callsOf('save_favorites')).toEqual([])
  })

  it('dims the dragged row until the drag ends', async () => {
    await open(list(2))
    const start = new Event('dragstart', { bubbles: true })
    start.dataTransfer = { setData() {}, effectAllowed: '' }
    const handle = wrapper.findAll('.drag-handle')[0].element
    handle.dispatchEvent(start)
    await flushPromises()
    expect(wrapper.findAll('.manage-row.is-dragging').length).toBe(1)
    handle.dispatchEvent(new Event('dragend', { bubbles: true }))
    await flushPromises()
    expect(wrapper.findAll('.manage-row.is-dragging').length).toBe(0)
  })
})

describe('two-step remove', () => {
  async function arm(name) {
    const remove = button(`Remove ${name}`)
    await remove.trigger('click')
    await flushPromises()
    return button(`Confirm remove ${name}`)
  }

  it('arms first, then removes and focuses the remove button now at that place', async () => {
    await open(list(3))
    const armed = await arm('Fav 2')
    expect(armed.text()).toBe('Confirm remove')
    expect(armed.classes()).toContain('is-confirming')
    expect(focused()).toBe('Confirm remove Fav 2')
    expect(fake.callsOf('save_favorites')).toEqual([])
    await armed.trigger('click')
    await flushPromises()
    expect(names()).toEqual(['Fav 1', 'Fav 3'])
    expect(savedIds()).toEqual([['f1', 'f3']])
    expect(focused()).toBe('Remove Fav 3')
  })

  it('removing the last row focuses the remove button of the new last row', async () => {
    await open(list(3))
    await (await arm('Fav 3')).trigger('click')
    await flushPromises()
    expect(focused()).toBe('Remove Fav 2')
  })

  it('removing the only favourite says so and focuses Add, now the primary button', async () => {
    await open(list(1))
    await (await arm('Fav 1')).trigger('click')
    await flushPromises()
    expect(wrapper.find('.empty').text()).toBe('No favorites yet.')
    expect(document.activeElement).toBe(wrapper.find('.add-favorite').element)
    expect(wrapper.find('.add-favorite').classes()).toContain('primary')
  })

  const disarmers = [
    ['a press elsewhere on the page', () => document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))],
    ['the window losing the focus', () => window.dispatchEvent(new Event('blur'))],
    ['the focus moving to another element', () => button('Edit Fav 1').element.focus()],
  ]
  it.each(disarmers)('disarms on %s and removes nothing', async (_name, act) => {
    await open(list(2))
    await arm('Fav 2')
    act()
    await flushPromises()
    expect(button('Remove Fav 2').exists()).toBe(true)
    expect(wrapper.find('.is-confirming').exists()).toBe(false)
    expect(fake.callsOf('save_favorites')).toEqual([])
  })

  it('a blur with no new element (the window going away) leaves the window listener to decide', async () => {
    await open(list(2))
    const armed = await arm('Fav 2')
    armed.element.dispatchEvent(new FocusEvent('blur', { relatedTarget: null }))
    await flushPromises()
    expect(wrapper.find('.is-confirming').exists()).toBe(true)
  })

  it('a press on another Remove button disarms the first and the click arms the second', async () => {
    await open(list(2))
    await arm('Fav 1')
    const other = button('Remove Fav 2')
    other.element.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await other.trigger('click')
    await flushPromises()
    expect(wrapper.findAll('.is-confirming').map((b) => b.attributes('aria-label'))).toEqual(['Confirm remove Fav 2'])
  })

  it('a press on the armed button itself keeps it armed for its click', async () => {
    await open(list(2))
    const armed = await arm('Fav 1')
    armed.element.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await armed.trigger('click')
    await flushPromises()
    expect(names()).toEqual(['Fav 2'])
  })

  it('Escape disarms and keeps the popover open; with nothing armed it is left to the shell', async () => {
    await open(list(2))
    await arm('Fav 2')
    const first = press('Escape')
    await flushPromises()
    expect(first.defaultPrevented).toBe(true)
    expect(wrapper.find('.is-confirming').exists()).toBe(false)
    expect(press('Escape').defaultPrevented).toBe(false)
  })

  it('stops listening on the document once the view is gone', async () => {
    await open(list(2))
    await arm('Fav 2')
    wrapper.unmount()
    wrapper = null
    expect(press('Escape').defaultPrevented).toBe(false)
  })
})

describe('edit and add through the builder', () => {
  it('Edit opens the builder on that favourite', async () => {
    await open(list(2))
    await button('Edit Fav 2').trigger('click')
    expect(navigation.view).toBe('builder')
    expect(builder.editingId).toBe('f2')
    expect(builder.text).toBe('1d6+2')
  })

  // The builder is mounted in turn, the way the shell swaps pages.
  async function addThrough(finish) {
    await open(list(2))
    await wrapper.find('.add-favorite').trigger('click')
    expect(navigation.view).toBe('builder')
    expect(builder.adding).toBe(true)
    wrapper.unmount()
    wrapper = mountView(BuilderView, { pinia })
    await flushPromises()
    await finish()
    expect(navigation.view).toBe('favorites')
    wrapper.unmount()
    wrapper = mountView(ManageFavorites, { pinia })
    await flushPromises()
  }

  it('saving a new favourite comes back with the focus on its Edit button', async () => {
    await addThrough(async () => {
      await wrapper.find('#builder-expression').setValue('3d8')
      await wrapper.find('.favorite-name-field').setValue('Smite')
      await wrapper.find('.favorite-save').trigger('click')
      await flushPromises()
    })
    expect(names()).toEqual(['Fav 1', 'Fav 2', 'Smite'])
    expect(focused()).toBe('Edit Smite')
  })

  it('cancelling the add comes back with the focus on Add favorite', async () => {
    await addThrough(async () => {
      const cancel = wrapper.findAll('button').find((b) => b.text() === 'Cancel')
      await cancel.trigger('click')
      await flushPromises()
    })
    expect(document.activeElement).toBe(wrapper.find('.add-favorite').element)
  })

  it('coming back from editing moves no focus', async () => {
    await open(list(2))
    builder.startEdit(favorites.items[0])
    navigation.go('builder')
    navigation.back()
    wrapper.unmount()
    document.body.focus()
    wrapper = mountView(ManageFavorites, { pinia })
    await flushPromises()
    expect(document.activeElement).toBe(document.body)
  })
})

describe('in the shell', () => {
  it('a first Escape disarms Remove, the second hides the popover', async () => {
    fake.answer('load_state', { ...defaultState, threeD: false })
    wrapper = mountView(App, { pinia })
    await flushPromises()
    navigation.go('favorites')
    await flushPromises()
    await wrapper.find('button[aria-label="Remove Longsword"]').trigger('click')
    await flushPromises()
    press('Escape')
    await flushPromises()
    expect(fake.callsOf('hide_popover')).toEqual([])
    expect(wrapper.find('.is-confirming').exists()).toBe(false)
    press('Escape')
    await flushPromises()
    expect(fake.callsOf('hide_popover').length).toBe(1)
  })
})
