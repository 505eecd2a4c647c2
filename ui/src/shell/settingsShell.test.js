// The shell around the settings panel and the favourite tip, with the real stores behind the
// fake bridge.
import { describe, it, expect, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import App from '../App.vue'
import { mountView, setUpView, press } from '../../tests/mountView.js'
import { defaultState } from '../../tests/fakeBridge.js'
import { useQuickViewStore } from '../stores/quickView.js'
import { useShortcutRecorderStore } from '../stores/shortcutRecorder.js'
import { useRollsStore } from '../stores/rolls.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useAppearanceStore } from '../stores/appearance.js'

vi.mock('../dice/diceBox.js', () => ({ createDiceBox: () => new Promise(() => {}) }))
vi.mock('../perf/perfRun.js', () => ({ runPerfReport: async () => {} }))

let current

async function start(state = {}) {
  const { fake, pinia } = setUpView({ answers: { load_state: { ...defaultState, threeD: false, ...state } } })
  const wrapper = mountView(App, { pinia })
  await flushPromises()
  current = { fake, wrapper, quickView: useQuickViewStore(), navigation: useNavigationStore(), rolls: useRollsStore(), recorder: useShortcutRecorderStore(), appearance: useAppearanceStore() }
  return current
}

describe('the settings panel in the shell', () => {
  it("the tray menu's Settings opens the panel, and the header's button is gone there", async () => {
    const { fake, wrapper } = await start()
    fake.emit('navigate', 'settings')
    await flushPromises()
    expect(wrapper.get('h1').text()).toBe('Settings')
    expect(wrapper.find('.settings-view').exists()).toBe(true)
    expect(wrapper.find('header [aria-label="Settings"]').exists()).toBe(false)
    await wrapper.get('[aria-label="Back"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('h1').text()).toBe('Dicewick')
  })

  it('hiding the popover over the panel drops a previewed colour and closes the picker', async () => {
    const { fake, wrapper, appearance } = await start()
    fake.emit('navigate', 'settings')
    await flushPromises()
    const input = wrapper.findAll('.color-choice')[0].find('input[type="color"]')
    input.element.showPicker = () => {}
    await wrapper.get('[aria-label="Custom dice color…"]').trigger('click')
    input.element.value = '#123456'
    await input.trigger('input')
    expect(appearance.diceHex).toBe('#123456')
    fake.emit('popover-visibility', false)
    await flushPromises()
    expect(appearance.diceHex).toBe('#d67a3e')
    expect(fake.callsOf('set_picker_open').map((c) => c.args.open)).toEqual([true, false])
    expect(fake.callsOf('save_appearance')).toEqual([])
  })

  it('hiding the popover ends a shortcut recording, so a favourite shortcut afterwards rolls', async () => {
    const { fake, wrapper, recorder, navigation, rolls } = await start()
    fake.emit('navigate', 'settings')
    await flushPromises()
    await wrapper.get('[aria-label="Change global shortcut"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('.recorder-prompt').exists()).toBe(true)
    fake.emit('popover-visibility', false)
    await flushPromises()
    expect(recorder.recording).toBe(false)
    expect(wrapper.find('.recorder-prompt').exists()).toBe(false)
    press('k', { code: 'KeyK', ctrlKey: true, altKey: true })
    await flushPromises()
    expect(fake.callsOf('set_shortcut')).toEqual([])
    fake.answerOnce('take_pending_roll', { kind: 'favorite', id: 'seed-stealth', source: 'shortcut' })
    fake.emit('popover-visibility', true)
    fake.emit('pending-roll', null)
    await flushPromises()
    expect([navigation.view, rolls.rollCount, rolls.last?.action.name]).toEqual(['quick', 1, 'Stealth'])
  })

  it('Manage → then Back returns to the panel; Escape there hides the popover', async () => {
    const { fake, wrapper, navigation } = await start()
    fake.emit('navigate', 'settings')
    await flushPromises()
    await wrapper.get('[aria-label="Manage favorites"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('h1').text()).toBe('Favorites')
    await wrapper.get('[aria-label="Back"]').trigger('click')
    await flushPromises()
    expect(navigation.view).toBe('settings')
    press('Escape')
    await flushPromises()
    expect(fake.callsOf('hide_popover')).toHaveLength(1)
  })
})

describe('the favourite tip', () => {
  it('is offered at start while the seeded Longsword is stored, until dismissed', async () => {
    const { wrapper, quickView } = await start()
    expect(quickView.showFavoriteHint).toBe(true)
    const tip = wrapper.get('.favorite-tip')
    await tip.get('[aria-label="Dismiss favorites tip"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('.favorite-tip').exists()).toBe(false)
    expect(document.activeElement.getAttribute('aria-label')).toBe('Roll Longsword')
  })

  it('is not offered once the seeded favourite is gone', async () => {
    const { wrapper, quickView } = await start({
      favorites: [{ id: 'mine', name: 'Longsword', expression: '1d20+5', mode: 'normal', damage: '1d8+3' }],
    })
    expect(quickView.showFavoriteHint).toBe(false)
    expect(wrapper.find('.favorite-tip').exists()).toBe(false)
  })
})
