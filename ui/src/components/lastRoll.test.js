import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import LastRoll from './LastRoll.vue'
import { mountView, setUpView, fixedFaces, createScene } from '../../tests/mountView.js'
import { rejects } from '../../tests/fakeBridge.js'
import { useDiceStore } from '../stores/dice.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { rollExpression } from '../dice/notation.js'
import { chatText } from '../roll/index.js'

let fake
let wrapper
let pinia
let dice
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  dice = useDiceStore()
})

const rolled = (expression, faces, extra = {}) =>
  rollExpression({ name: '', expression, mode: 'normal', ...extra }, fixedFaces(...faces)).result

function show(result, options = {}) {
  wrapper = mountView(LastRoll, { pinia, props: { result }, ...options })
  return wrapper
}

const chips = () => wrapper.findAll('.die-chip')

describe('the result card', () => {
  it('shows "No rolls yet." and disabled actions without a result', () => {
    show(null)
    expect(wrapper.find('.last-roll-empty').text()).toBe('No rolls yet.')
    expect(wrapper.find('.last-roll-reroll').attributes('disabled')).toBeDefined()
    expect(wrapper.find('.last-roll-copy').attributes('disabled')).toBeDefined()
    expect(wrapper.find('.last-roll-damage').exists()).toBe(false)
    expect(wrapper.find('.dice-tray').exists()).toBe(false)
  })

  it('labels itself by its heading', () => {
    show(null)
    const id = wrapper.find('h2').attributes('id')
    expect(wrapper.find('section').attributes('aria-labelledby')).toBe(id)
    expect(wrapper.find('h2').text()).toBe('Last roll')
  })

  it.each([
    ['4d6dl1', [5, 4, 1, 4], {}, ['5, kept', '4, kept', '1, dropped', '4, kept'], null, '13'],
    ['1d20-1d4', [15, 3], {}, ['15, kept', '3, subtracted'], null, '12'],
    ['1d4-10', [2], {}, ['2, kept'], '\u2212 10', '\u22128'],
    ['5', [], {}, [], '+ 5', '5'],
    ['0', [], {}, [], '+ 0', '0'],
    ['1d20+5', [18, 12], { mode: 'advantage' }, ['18, kept', '12, dropped'], '+ 5', '23'],
  ])('%s shows its dice, modifier and total', (expression, faces, extra, labels, modifier, total) => {
    show(rolled(expression, faces, extra))
    expect(chips().map((c) => c.attributes('aria-label'))).toEqual(labels)
    expect(wrapper.find('.last-roll-modifier').exists() ? wrapper.find('.last-roll-modifier').text() : null).toBe(modifier)
    expect(wrapper.find('.last-roll-total').text()).toBe(total)
    expect(wrapper.find('.last-roll-total').attributes('aria-label')).toBe('Total')
    expect(wrapper.find('.last-roll-total').attributes('aria-live')).toBeUndefined()
  })

  it('strikes dropped dice and writes subtracted ones with the minus sign', () => {
    show(rolled('2d20kh1-1d6', [3, 9, 4]))
    expect(chips().map((c) => [c.text(), c.classes('is-dropped')])).toEqual([
      ['3', true], ['9', false], ['\u22124', false],
    ])
    expect(chips().map((c) => c.attributes('style'))).toEqual([
      'min-width: max(23px, calc(2ch + 10px));', 'min-width: max(23px, calc(2ch + 10px));', 'min-width: max(23px, calc(2ch + 10px));',
    ])
  })

  it.each([
    ['1d20+5', [7], 'max(2ch, 58px)', false],
    ['100d100', Array(100).fill(50), 'max(5ch, 58px)', false],
    ['100d100+100000', Array(100).fill(50), 'max(6ch, 58px)', true],
  ])('the total of %s is at least %s wide', (expression, faces, width, long) => {
    show(rolled(expression, faces))
    const total = wrapper.find('.last-roll-total')
    expect(total.attributes('style')).toBe(`min-width: ${width};`)
    expect(total.classes('is-long')).toBe(long)
  })

  it('shows the title, and the formula only when it differs', async () => {
    show(rolled('2d6+3', [1, 2], { name: 'Fire' }))
    expect(wrapper.find('.last-roll-title strong').text()).toBe('Fire')
    expect(wrapper.find('.last-roll-formula').text()).toBe('2d6 + 3')
    await wrapper.setProps({ result: rolled('2d6+3', [1, 2]) })
    expect(wrapper.find('.last-roll-title strong').text()).toBe('2d6 + 3')
    expect(wrapper.find('.last-roll-formula').exists()).toBe(false)
  })

  it.each([
    ['advantage', 'Advantage'],
    ['disadvantage', 'Disadvantage'],
    ['normal', null],
  ])('names the %s mode in its head', (mode, word) => {
    show(rolled('1d20', [4, 5], { mode }))
    const shown = wrapper.find('.last-roll-mode')
    expect(shown.exists() ? shown.text() : null).toBe(word)
  })
})

describe('while the dice roll', () => {
  it('keeps the places of the numbers and reads "Rolling…"', async () => {
    const result = rolled('2d6-3', [4, 5])
    show(result)
    dice.heldRoll = 1
    await nextTick()
    expect(wrapper.findAll('.die-chip').map((c) => [c.text(), c.attributes('aria-hidden'), c.classes('is-placeholder')])).toEqual([
      ['', 'true', true], ['', 'true', true],
    ])
    expect(wrapper.findAll('[role="img"]')).toHaveLength(0)
    const modifier = wrapper.find('.last-roll-modifier')
    expect([modifier.text(), modifier.element.textContent, modifier.attributes('aria-hidden'), modifier.attributes('style')]).toEqual([
      '', '\u00a0', 'true', 'width: 3ch;',
    ])
    expect(wrapper.find('.last-roll-total').text()).toBe('Rolling…')
    dice.heldRoll = null
    await nextTick()
    expect(wrapper.find('.last-roll-total').text()).toBe('6')
    expect(wrapper.find('.last-roll-modifier').text()).toBe('\u2212 3')
  })
})

describe('follow-up damage', () => {
  const longsword = { name: 'Longsword', damage: '1d8+3', critical: '2d8+3' }

  it.each([
    ['a natural 20 with a critical', [20], longsword, 'Roll critical damage', 'critical'],
    ['another face', [19], longsword, 'Roll damage', 'normal'],
    ['a natural 20 without a critical', [20], { name: 'Axe', damage: '1d12' }, 'Roll damage', 'normal'],
    ['no damage', [20], { name: 'Stealth' }, null, null],
  ])('after %s offers %s', async (_, faces, extra, label, kind) => {
    show(rolled('1d20+5', faces, extra))
    const button = wrapper.find('.last-roll-damage')
    expect(button.exists() ? button.text() : null).toBe(label ? `${label} D` : null)
    if (button.exists()) {
      expect(button.attributes('title')).toBe(`${label} (D)`)
      expect(button.attributes('aria-keyshortcuts')).toBe('D')
      await button.trigger('click')
    }
    wrapper.vm.followUp()
    expect(wrapper.emitted('damage') || []).toEqual(kind ? [[kind], [kind]] : [])
  })
})

describe('copy for chat', () => {
  it('writes the chat text and puts the label back 1.5 s after the last press', async () => {
    vi.useFakeTimers()
    const result = rolled('4d6dl1', [5, 4, 1, 4], { name: 'Strength' })
    show(result)
    const button = () => wrapper.find('.last-roll-copy')
    expect(button().attributes('title')).toBe('Copy for chat (C)')
    await button().trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text').map((c) => c.args.text)).toEqual([chatText(result)])
    expect(button().text()).toBe('Copied C')
    vi.advanceTimersByTime(1000)
    await button().trigger('click')
    await flushPromises()
    vi.advanceTimersByTime(1000)
    await nextTick()
    expect(button().text()).toBe('Copied C')
    vi.advanceTimersByTime(500)
    await nextTick()
    expect(button().text()).toBe('Copy C')
  })

  it('says "Copy failed" when the clipboard refuses', async () => {
    fake.answer('plugin:clipboard|write_text', rejects('no clipboard'))
    show(rolled('1d6', [3]))
    await wrapper.find('.last-roll-copy').trigger('click')
    await flushPromises()
    expect(wrapper.find('.last-roll-copy').text()).toBe('Copy failed C')
  })

  it('copies a held result from the button but not through copyShown', async () => {
    show(rolled('1d6', [3]))
    dice.heldRoll = 1
    await nextTick()
    wrapper.vm.copyShown()
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text')).toHaveLength(0)
    await wrapper.find('.last-roll-copy').trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text')).toHaveLength(1)
  })
})

describe('3D switch and tray', () => {
  it('toggles 3D dice, and names the reason when 3D is unavailable', async () => {
    show(rolled('1d6', [3]))
    const toggle = () => wrapper.find('.three-toggle')
    expect([toggle().attributes('aria-label'), toggle().attributes('aria-pressed'), toggle().attributes('title')]).toEqual([
      '3D dice', 'true', 'Toggle 3D dice',
    ])
    await toggle().trigger('click')
    await flushPromises()
    expect(fake.callsOf('save_three_d').map((c) => c.args)).toEqual([{ enabled: false }])
    expect(toggle().attributes('aria-pressed')).toBe('false')

    dice.markUnavailable()
    await nextTick()
    const note = wrapper.find('.three-note')
    expect(note.text()).toBe('3D unavailable')
    expect(note.attributes('id')).toMatch(/^three-unavailable-/)
    expect(toggle().attributes('disabled')).toBeDefined()
    expect(toggle().attributes('aria-describedby')).toBe(note.attributes('id'))
    expect(toggle().attributes('title')).toBe('3D dice require WebGL')
  })

  it('holds the tray while a throw shows and sets the detail width by tier', async () => {
    const scene = createScene()
    show(rolled('1d6', [3]), { scene })
    expect(wrapper.find('.dice-tray').exists()).toBe(false)
    expect(wrapper.find('section').attributes('data-tray-size')).toBe('compact')
    dice.setPlan({ pieces: Array(12).fill({ faces: 6 }), more: 0 })
    await nextTick()
    expect(wrapper.find('.dice-tray').exists()).toBe(true)
    const tier = dice.tier
    expect(wrapper.find('section').attributes('data-tray-size')).toBe(tier)
    expect(wrapper.find('section').attributes('style')).toBe(
      tier === 'compact' ? undefined : `--result-detail-width: ${{ medium: 128, large: 155 }[tier]}px;`,
    )
  })
})

describe('the dice tray', () => {
  it('borrows the scene host while shown and gives it back to the parking place', async () => {
    const scene = createScene()
    dice.setPlan({ pieces: [{ faces: 6 }], more: 3 })
    dice.setTrayState('rolling')
    show(rolled('1d6', [3]), { scene })
    const tray = wrapper.find('.dice-tray')
    expect(scene.attached).toEqual([wrapper.find('.dice-tray-slot').element])
    expect(tray.attributes('aria-hidden')).toBe('true')
    expect(tray.attributes('data-state')).toBe('rolling')
    expect(tray.find('.dice-tray-more').text()).toBe('+3 dice')
    expect(tray.attributes('style')).toContain('height: 133px')
    await wrapper.setProps({ result: null })
    expect(scene.host.parentElement).toBe(scene.parking)
  })

  it.each([
    ['the default felt', (a) => a, null],
    ['another colour', (a) => (a.trayColor = 'green-felt'), 'repeating-linear-gradient'],
    ['a tray image', (a) => (a.trayImageUrl = 'data:image/jpeg;base64,AA=='), 'radial-gradient(ellipse at 46% 40%, transparent 45%, #00000073), var(--tray-image) center / cover'],
  ])('paints %s', async (_, change, background) => {
    change(useAppearanceStore())
    dice.setPlan({ pieces: [{ faces: 6 }], more: 0 })
    show(rolled('1d6', [3]), { scene: createScene() })
    const value = wrapper.find('.dice-tray').element.style.getPropertyValue('--tray-background')
    if (background === null) expect(value).toBe('')
    else expect(value.startsWith(background)).toBe(true)
    expect(wrapper.find('.dice-tray-more').exists()).toBe(false)
  })
})
