import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import { createPinia, setActivePinia } from 'pinia'
import QuickView from './QuickView.vue'
import { mountView, press } from '../../tests/mountView.js'
import { useFakeBridge } from '../../tests/fakeBridge.js'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useQuickViewStore } from '../stores/quickView.js'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useRollsStore } from '../stores/rolls.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useBuilderStore } from '../stores/builder.js'
import { useDiceStore } from '../stores/dice.js'
import { dieRoller } from '../dice/notation.js'
import { performRoll } from '../roll/index.js'

let fake
let wrapper
beforeEach(() => {
  fake = useFakeBridge()
})

const favorite = (i, extra = {}) => ({ id: `f${i}`, name: `Fav ${i}`, expression: `1d6+${i}`, mode: 'normal', ...extra })
const longsword = { id: 'seed-longsword', name: 'Longsword', expression: '1d20+5', mode: 'normal', damage: '1d8+3', critical: '2d8+3' }

function stores() {
  return { quickView: useQuickViewStore(), announcer: useAnnouncerStore(), navigation: useNavigationStore(), rolls: useRollsStore(), requests: useRollRequestsStore(), favorites: useFavoritesStore(), builder: useBuilderStore(), dice: useDiceStore() }
}

async function show({ items = [], unavailable = [], setup } = {}) {
  const pinia = createPinia()
  setActivePinia(pinia)
  const s = stores()
  s.favorites.hydrate(items, unavailable)
  if (setup) setup(s)
  wrapper = mountView(QuickView, { pinia })
  await flushPromises()
  return s
}

const rows = () => wrapper.findAll('.favorite-row')
const mainLabels = () => wrapper.findAll('.favorite-main').map((b) => b.attributes('aria-label'))
const faces = (...values) => vi.spyOn(dieRoller, 'face').mockImplementation(() => values.shift())

describe('quick view rolls', () => {
  it('rolls one die from each die button', async () => {
    const s = await show()
    const buttons = wrapper.findAll('.die-button')
    expect(buttons.map((b) => b.attributes('aria-label'))).toEqual(
      ['Roll d4', 'Roll d6', 'Roll d8', 'Roll d10', 'Roll d12', 'Roll d20', 'Roll d100'],
    )
    faces(17)
    await buttons[5].trigger('click')
    await flushPromises()
    expect(s.rolls.last.action).toEqual({ name: '', expression: '1d20', mode: 'normal' })
    expect(wrapper.find('.last-roll-total').text()).toBe('17')
  })

  it('offers Adv and Dis only for a single d20 and rolls each mode', async () => {
    const s = await show({ items: [longsword, favorite(1), { ...favorite(2), expression: '1d20kh1' }] })
    expect(rows().map((r) => r.findAll('.favorite-mode').length)).toEqual([2, 0, 0])
    expect(rows().map((r) => r.classes('favorite-plain'))).toEqual([false, true, true])
    faces(4, 15)
    await rows()[0].findAll('.favorite-mode')[0].trigger('click')
    await flushPromises()
    expect(s.rolls.last.action).toEqual({
      name: 'Longsword', expression: '1d20+5', mode: 'advantage', damage: '1d8+3', critical: '2d8+3',
    })
    expect(s.rolls.last.total).toBe(20)
  })

  it('names rows and buttons for assistive technology', async () => {
    await show({
      items: [
        { ...longsword, mode: 'disadvantage', shortcut: 'Super+Up' },
        { ...favorite(1), shortcut: 'Alt+K' },
        { ...favorite(2), expression: '2d' },
      ],
      unavailable: ['f1'],
    })
    expect(mainLabels()).toEqual(['Roll Longsword with disadvantage', 'Roll Fav 1', 'Roll Fav 2'])
    const mains = wrapper.findAll('.favorite-main')
    expect(mains.map((b) => b.attributes('aria-keyshortcuts'))).toEqual(['1 Meta+ArrowUp', '2', '3'])
    expect(mains.map((b) => b.attributes('title'))).toEqual(['Shortcut: Super+Up', undefined, undefined])
    expect(wrapper.findAll('.favorite-formula').map((f) => f.text())).toEqual(['1d20 + 5 · Dis', '1d6 + 1', '2d'])
    expect(rows()[2].findAll('.favorite-mode')).toHaveLength(0)
    expect(wrapper.findAll('.key-hint').map((k) => [k.text(), k.attributes('aria-hidden')])).toEqual([
      ['1', 'true'], ['2', 'true'], ['3', 'true'],
    ])
  })

  it('shows a refused roll in the problem line and clears it on the next roll', async () => {
    await show({ items: [{ ...favorite(1), expression: '1d7' }] })
    await wrapper.find('.favorite-main').trigger('click')
    await flushPromises()
    expect(wrapper.find('[role="alert"]').text()).toBe('Use d2, d3, d4, d6, d8, d10, d12, d20 or d100.')
    await wrapper.find('.die-button').trigger('click')
    await flushPromises()
    expect(wrapper.find('.quick-problem').exists()).toBe(false)
  })

  it('performs requests made before it was shown, once each', async () => {
    faces(3, 4, 5)
    const s = await show({
      items: [longsword],
      setup: ({ requests }) => {
        requests.requestFavoriteRoll('seed-longsword')
        requests.requestRoll('2d6')
      },
    })
    expect(s.requests.favoriteRequest).toBe(null)
    expect(s.requests.rollRequest).toBe(null)
    expect(s.rolls.rollCount).toBe(2)
    s.requests.requestFavoriteRoll('gone')
    await flushPromises()
    expect(s.rolls.rollCount).toBe(2)
    expect(s.requests.favoriteRequest).toBe(null)
    s.requests.requestRoll('1d4')
    await flushPromises()
    expect(s.rolls.last.action).toEqual({ name: '', expression: '1d4', mode: 'normal' })
  })

  it('rolls the last custom roll again without remembering it anew', async () => {
    const s = await show({
      setup: ({ builder }) => builder.hydrateLastCustom({ name: 'Sneak', expression: '1d20+3', mode: 'advantage' }),
    })
    const button = wrapper.find('.last-custom')
    expect(button.text()).toBe('Roll Sneak · Adv')
    expect(button.attributes('aria-label')).toBe('Roll your last custom roll again: Sneak, 1d20+3, with advantage')
    expect(button.attributes('title')).toBe('Roll again: Sneak, 1d20+3, with advantage')
    await button.trigger('click')
    await flushPromises()
    expect(s.rolls.last.action).toEqual({ name: 'Sneak', expression: '1d20+3', mode: 'advantage' })
    expect(fake.callsOf('save_last_custom')).toHaveLength(0)
  })

  it('names an unnamed last custom roll by its expression', async () => {
    await show({ setup: ({ builder }) => builder.hydrateLastCustom({ name: '', expression: '4d6dl1', mode: 'normal' }) })
    expect(wrapper.find('.last-custom').text()).toBe('Roll 4d6dl1')
    expect(wrapper.find('.last-custom').attributes('aria-label')).toBe('Roll your last custom roll again: 4d6dl1')
  })
})

describe('favourite pages', () => {
  const many = (n) => Array.from({ length: n }, (_, i) => favorite(i))

  it.each([
    [0, 0, false, []],
    [5, 0, false, ['1', '2', '3', '4', '5']],
    [6, 1, true, ['1']],
    [12, 2, true, ['1', '2']],
  ])('%i favourites on stored page %i: pager %s, key hints %j', async (n, stored, pager, hints) => {
    const s = await show({ items: many(n), setup: ({ quickView }) => (quickView.favoritesPage = stored) })
    expect(wrapper.find('.favorite-pager').exists()).toBe(pager)
    expect(wrapper.findAll('.key-hint').map((k) => k.text())).toEqual(hints)
    expect(wrapper.find('.favorites-empty').exists()).toBe(n === 0)
    if (n === 0) expect(wrapper.find('.favorites-empty').text()).toBe('No favorites yet. Press Add to make one.')
    expect(s.quickView.favoritesPage).toBe(stored)
  })

  it('shows and stores the last page when the list got shorter', async () => {
    const s = await show({ items: many(12), setup: ({ quickView }) => (quickView.favoritesPage = 2) })
    s.favorites.remove('f11')
    s.favorites.remove('f10')
    await nextTick()
    expect(s.quickView.favoritesPage).toBe(1)
    expect(mainLabels()).toEqual(['Roll Fav 5', 'Roll Fav 6', 'Roll Fav 7', 'Roll Fav 8', 'Roll Fav 9'])
  })

  it('clamps a stored page that is already past the end at mount', async () => {
    const s = await show({ items: many(3), setup: ({ quickView }) => (quickView.favoritesPage = 4) })
    expect(s.quickView.favoritesPage).toBe(0)
    expect(rows()).toHaveLength(3)
  })

  it('pages with the keys, announces the page and keeps the focus on the same row', async () => {
    const s = await show({ items: many(12) })
    wrapper.findAll('.favorite-main')[3].element.focus()
    const event = press(']', { code: 'BracketRight', target: document.activeElement })
    expect(event.defaultPrevented).toBe(true)
    await flushPromises()
    expect(s.quickView.favoritesPage).toBe(1)
    expect(s.announcer.spoken.text).toBe('Favorites, page 2 of 3')
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Fav 8')

    press('PageDown', { target: document.activeElement })
    await flushPromises()
    // The last page is shorter: the focus goes to its last row.
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Fav 11')
    expect(wrapper.find('.pager-text').text()).toBe('Page 3 of 3')
  })

  it('leaves a page key alone when there is no page in that direction', async () => {
    const s = await show({ items: many(6) })
    const before = s.announcer.spoken.count
    for (const [key, code] of [['[', 'BracketLeft'], ['PageUp', 'PageUp']]) {
      expect(press(key, { code }).defaultPrevented).toBe(false)
    }
    s.quickView.showFavoritesPage(1)
    await nextTick()
    expect(press(']', { code: 'BracketRight' }).defaultPrevented).toBe(false)
    expect(s.announcer.spoken.count).toBe(before)
  })

  it('moves the focus to the other pager button when the pressed one becomes disabled', async () => {
    await show({ items: many(6) })
    const next = wrapper.find('[aria-label="Next page"]')
    expect(next.attributes('aria-keyshortcuts')).toBe('] PageDown')
    expect(wrapper.find('[aria-label="Previous page"]').attributes('disabled')).toBeDefined()
    expect(wrapper.find('.favorite-pager').attributes('aria-label')).toBe('Favorite pages')
    next.element.focus()
    await next.trigger('click')
    await flushPromises()
    expect(document.activeElement.getAttribute('aria-label')).toBe('Previous page')
  })
})

describe('home-view keys', () => {
  it('rolls the favourite at a digit of the current page', async () => {
    const s = await show({ items: Array.from({ length: 7 }, (_, i) => favorite(i)), setup: ({ quickView }) => (quickView.favoritesPage = 1) })
    press('2', { code: 'Digit2' })
    await flushPromises()
    expect(s.rolls.last.action.name).toBe('Fav 6')
    press('3', { code: 'Digit3' })
    await flushPromises()
    expect(s.rolls.rollCount).toBe(1)
  })

  it.each([
    ['Control', { ctrlKey: true }],
    ['Alt', { altKey: true }],
    ['Meta', { metaKey: true }],
    ['auto-repeat', { repeat: true }],
  ])('ignores keys with %s', async (_, flags) => {
    const s = await show({ items: [longsword] })
    for (const key of ['1', 'r', 'd', 'c']) press(key, flags)
    await flushPromises()
    expect(s.rolls.rollCount).toBe(0)
  })

  it('ignores keys typed into a text field and keys while another view is current', async () => {
    const s = await show({ items: [longsword] })
    const input = document.createElement('input')
    document.body.appendChild(input)
    press('1', { target: input })
    s.navigation.view = 'builder'
    press('1')
    await flushPromises()
    expect(s.rolls.rollCount).toBe(0)
  })

  it('R rerolls, Shift+D rolls the follow-up, D after a follow-up does nothing', async () => {
    faces(20, 6, 6, 4, 12, 3)
    const s = await show({ items: [longsword] })
    press('1')
    await flushPromises()
    expect(wrapper.find('.last-roll-damage').text()).toContain('Roll critical damage')
    press('D', { shiftKey: true })
    await flushPromises()
    expect(s.rolls.last.action).toEqual({ name: 'Longsword critical damage', expression: '2d8+3', mode: 'normal' })
    expect(s.rolls.last.total).toBe(15)
    const count = s.rolls.rollCount
    press('d')
    await flushPromises()
    expect(s.rolls.rollCount).toBe(count)
    press('r')
    await flushPromises()
    expect(s.rolls.last.action.name).toBe('Longsword critical damage')
    expect(s.rolls.rollCount).toBe(count + 1)
  })

  it('D does nothing while the result is held back for the 3D dice', async () => {
    const s = await show({ items: [longsword] })
    press('1')
    await flushPromises()
    s.dice.heldRoll = s.rolls.rollCount
    await nextTick()
    expect(wrapper.find('.last-roll-damage').exists()).toBe(false)
    press('d')
    await flushPromises()
    expect(s.rolls.rollCount).toBe(1)
  })

  it('C copies the shown result, not a held one', async () => {
    const s = await show({ items: [longsword] })
    press('c')
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text')).toHaveLength(0)
    faces(11)
    press('1')
    await flushPromises()
    s.dice.heldRoll = s.rolls.rollCount
    press('c')
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text')).toHaveLength(0)
    s.dice.heldRoll = null
    press('C', { shiftKey: true })
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text').map((c) => c.args.text)).toEqual(['Longsword (1d20+5): 16  [11] + 5'])
  })
})

describe('add, manage and the return from the builder', () => {
  it('opens the builder for a new favourite and the favourites view', async () => {
    const s = await show({ items: [favorite(1)] })
    await wrapper.find('[aria-label="Add favorite"]').trigger('click')
    expect(s.builder.adding).toBe(true)
    expect(s.navigation.view).toBe('builder')
    s.navigation.back()
    await wrapper.find('[aria-label="Manage favorites"]').trigger('click')
    expect(s.navigation.view).toBe('favorites')
    expect(s.navigation.history).toEqual(['quick'])
  })

  it('puts the focus on a new sixth favourite on page 2', async () => {
    const items = Array.from({ length: 6 }, (_, i) => favorite(i))
    const s = await show({
      items,
      setup: ({ navigation, builder }) => {
        navigation.returnedFrom = 'builder'
        builder.addReturn = { saved: 'f5' }
      },
    })
    await flushPromises()
    expect(s.quickView.favoritesPage).toBe(1)
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Fav 5')
    expect(s.builder.addReturn).toBe(null)
  })

  it.each([
    ['cancelled', 'cancelled'],
    ['a favourite that is gone', { saved: 'nope' }],
  ])('puts the focus on Add after %s', async (_, returned) => {
    await show({
      items: [favorite(1)],
      setup: ({ navigation, builder }) => {
        navigation.returnedFrom = 'builder'
        builder.addReturn = returned
      },
    })
    await flushPromises()
    expect(document.activeElement.getAttribute('aria-label')).toBe('Add favorite')
  })
})

describe('favourites tip', () => {
  it.each([
    [true, [longsword], true],
    [false, [longsword], false],
    [true, [longsword, favorite(1), favorite(2), favorite(3)], false],
    [true, [{ ...longsword, damage: undefined }], false],
    [true, [favorite(1)], false],
  ])('hint %s with %#: shown %s', async (hint, items, shown) => {
    await show({ items, setup: ({ quickView }) => (quickView.showFavoriteHint = hint) })
    expect(wrapper.find('.favorite-tip').exists()).toBe(shown)
  })

  it('reads as plain text and its dismiss button focuses the first favourite', async () => {
    const s = await show({ items: [longsword, favorite(1)], setup: ({ quickView }) => (quickView.showFavoriteHint = true) })
    const tip = wrapper.find('.favorite-tip')
    expect(tip.find('strong').text()).toBe('Longsword')
    expect(tip.find('kbd').text()).toBe('D')
    expect(tip.find('p').text()).toBe('Try Longsword, then press D for damage.Choose Manage to edit your favorites.')
    await tip.find('[aria-label="Dismiss favorites tip"]').trigger('click')
    await flushPromises()
    expect(s.quickView.showFavoriteHint).toBe(false)
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Longsword')
  })
})

describe('the card scrolls into view', () => {
  it('after a roll, at mount with a result and when the tray appears', async () => {
    const calls = []
    vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(function (options) {
      if (this.classList.contains('last-roll')) calls.push(options)
    })
    const s = await show({ setup: () => performRoll({ name: '', expression: '1d6', mode: 'normal' }) })
    expect(calls).toEqual([{ block: 'nearest' }])
    await wrapper.find('.die-button').trigger('click')
    await flushPromises()
    expect(calls).toHaveLength(2)
    s.dice.setPlan({ pieces: [{ faces: 4 }], more: 0 })
    await flushPromises()
    expect(calls).toHaveLength(3)
  })
})
