import { describe, it, expect, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import ColorChoice from './ColorChoice.vue'
import ToggleSwitch from './ToggleSwitch.vue'
import { mountView } from '../../tests/mountView.js'
import { useFakeBridge } from '../../tests/fakeBridge.js'
import { diceColorPresets } from '../appearance/colors.js'

const presets = diceColorPresets.slice(0, 3) // Copper, Bone, Onyx

let fake
let wrapper

function show(value) {
  fake = useFakeBridge()
  wrapper = mountView(ColorChoice, { props: { label: 'Dice color', presets, value } })
  return wrapper
}

const swatches = () => wrapper.findAll('[role="radio"]')
const names = () => swatches().map((s) => s.attributes('aria-label'))
const tabStops = () => swatches().filter((s) => s.attributes('tabindex') === '0').map((s) => s.attributes('aria-label'))
const selects = () => (wrapper.emitted('select') ?? []).map((e) => e[0])

async function key(index, name) {
  const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true })
  swatches()[index].element.dispatchEvent(event)
  await nextTick()
  return event
}

describe('ColorChoice', () => {
  it('is a radio group of the presets, then the custom colour, then "+"', async () => {
    show('#12ab34')
    const group = wrapper.find('[role="radiogroup"]')
    expect(document.getElementById(group.attributes('aria-labelledby')).textContent).toBe('Dice color')
    expect(names()).toEqual(['Copper', 'Bone', 'Onyx', 'Custom'])
    expect(swatches().map((s) => s.attributes('title'))).toEqual(['Copper', 'Bone', 'Onyx', 'Custom'])
    expect(swatches().map((s) => s.attributes('aria-checked'))).toEqual(['false', 'false', 'false', 'true'])
    expect(swatches()[3].text()).toBe('✓')
    expect(swatches()[0].text()).toBe('')
    const add = wrapper.find('.swatch-add')
    expect([add.attributes('aria-label'), add.attributes('title')]).toEqual(['Custom dice color…', 'Custom dice color…'])
  })

  it('keeps the custom colour after a switch back to a preset', async () => {
    show('#12AB34')
    await wrapper.setProps({ value: 'bone' })
    expect(names()).toEqual(['Copper', 'Bone', 'Onyx', 'Custom'])
    expect(tabStops()).toEqual(['Bone'])
  })

  it('has one tab stop: the selected swatch, or the first when nothing matches', async () => {
    show('onyx')
    expect(tabStops()).toEqual(['Onyx'])
    await wrapper.setProps({ value: 'gone-preset' })
    expect(tabStops()).toEqual(['Copper'])
  })

  it.each([
    ['Right on the last wraps to the first', 'onyx', 2, 'ArrowRight', 'copper'],
    ['Down steps on', 'copper', 0, 'ArrowDown', 'bone'],
    ['Left on the first wraps to the last', 'copper', 0, 'ArrowLeft', 'onyx'],
    ['Up steps back', 'bone', 1, 'ArrowUp', 'copper'],
    ['Home selects the first', 'onyx', 2, 'Home', 'copper'],
    ['End selects the last', 'copper', 0, 'End', 'onyx'],
  ])('%s', async (_name, value, index, keyName, selected) => {
    show(value)
    const event = await key(index, keyName)
    expect(event.defaultPrevented).toBe(true)
    expect(selects()).toEqual([selected])
    await wrapper.setProps({ value: selected })
    await nextTick()
    expect(document.activeElement.getAttribute('aria-label')).toBe(presets.find((p) => p.id === selected).name)
  })

  it('Left on the first selects the custom colour when there is one; End too', async () => {
    show('#12ab34')
    await wrapper.setProps({ value: 'copper' })
    await key(0, 'ArrowLeft')
    await key(0, 'End')
    expect(selects()).toEqual(['#12ab34', '#12ab34'])
  })

  it('leaves other keys alone and emits select only for a change', async () => {
    show('bone')
    expect((await key(1, 'a')).defaultPrevented).toBe(false)
    await swatches()[1].trigger('click')
    expect(selects()).toEqual([])
    await swatches()[2].trigger('click')
    expect(selects()).toEqual(['onyx'])
  })

  it('opens the colour input at the remembered colour, previews drags and commits a change', async () => {
    show('copper')
    const input = wrapper.find('input[type="color"]')
    let opened = 0
    input.element.showPicker = () => opened++
    await wrapper.find('.swatch-add').trigger('click')
    expect(opened).toBe(1)
    expect(input.element.value).toBe('#d67a3e')
    expect(fake.callsOf('set_picker_open').map((c) => c.args)).toEqual([{ open: true, kind: 'color' }])
    input.element.value = '#AA0000'
    await input.trigger('input')
    input.element.value = '#00BB00'
    await input.trigger('change')
    expect(wrapper.emitted('preview')).toEqual([['#aa0000']])
    expect(selects()).toEqual(['#00bb00'])
    expect(names()).toEqual(['Copper', 'Bone', 'Onyx', 'Custom'])
    expect(wrapper.emitted('dismiss')).toBeUndefined()
    input.element.showPicker = () => opened++
    await wrapper.find('.swatch-add').trigger('click')
    expect(input.element.value).toBe('#00bb00')
  })

  it('falls back to a click when the picker call throws, and a swatch chosen meanwhile dismisses the picker', async () => {
    show('copper')
    const input = wrapper.find('input[type="color"]')
    let clicked = 0
    input.element.showPicker = () => {
      throw new Error('not allowed')
    }
    input.element.addEventListener('click', () => clicked++)
    await wrapper.find('.swatch-add').trigger('click')
    expect(clicked).toBe(1)
    await swatches()[1].trigger('click')
    expect(wrapper.emitted('dismiss')).toHaveLength(1)
    expect(selects()).toEqual(['bone'])
  })
})

// The web view's own chooser reports each colour passed over as a change while it has the
// keyboard, and the colour it opened with again when it is cancelled.
describe('ColorChoice with a chooser that reports every colour', () => {
  async function openChooser() {
    show('copper')
    const input = wrapper.find('input[type="color"]')
    input.element.showPicker = () => {}
    await wrapper.find('.swatch-add').trigger('click')
    vi.spyOn(document, 'hasFocus').mockReturnValue(false)
    return input
  }
  async function pass(input, value) {
    input.element.value = value
    await input.trigger('input')
    await input.trigger('change')
  }
  async function focusBack() {
    document.hasFocus.mockReturnValue(true)
    window.dispatchEvent(new Event('focus'))
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
  const pickerReports = () => fake.callsOf('set_picker_open').map((c) => c.args.open)

  it('previews what it passes over and chooses what stands when the page has the focus back', async () => {
    const input = await openChooser()
    await pass(input, '#aa0000')
    await pass(input, '#00bb00')
    expect(selects()).toEqual([])
    expect(pickerReports()).toEqual([true])
    expect(wrapper.emitted('preview').map((e) => e[0])).toEqual(['#aa0000', '#aa0000', '#00bb00', '#00bb00'])
    await focusBack()
    expect(selects()).toEqual(['#00bb00'])
    expect(pickerReports()).toEqual([true, false])
    expect(names()).toContain('Custom')
  })

  it('cancelled, it gives back the colour it opened with: a dismissal, nothing chosen', async () => {
    const input = await openChooser()
    await pass(input, '#aa0000')
    document.hasFocus.mockReturnValue(true)
    await pass(input, '#d67a3e')
    await focusBack()
    expect(selects()).toEqual([])
    expect(wrapper.emitted('dismiss')).toHaveLength(1)
    expect(pickerReports()).toEqual([true, false])
  })
})

describe('ToggleSwitch', () => {
  it('is a switch with its state, labels and an On/Off text hidden from screen readers', async () => {
    wrapper = mount(ToggleSwitch, { props: { checked: true, labelledby: 'l', describedby: 'd' } })
    const button = wrapper.find('button')
    expect(button.attributes()).toMatchObject({ role: 'switch', 'aria-checked': 'true', 'aria-labelledby': 'l', 'aria-describedby': 'd' })
    expect(wrapper.find('.switch-text').text()).toBe('On')
    expect(wrapper.find('.switch-text').attributes('aria-hidden')).toBe('true')
    expect(wrapper.find('.switch-track').attributes('aria-hidden')).toBe('true')
    await button.trigger('click')
    expect(wrapper.emitted('change')).toEqual([[false]])
    await wrapper.setProps({ checked: false })
    expect([button.attributes('aria-checked'), wrapper.find('.switch-text').text()]).toEqual(['false', 'Off'])
    await button.trigger('click')
    expect(wrapper.emitted('change')).toEqual([[false], [true]])
  })

  it('is natively disabled and emits nothing then', async () => {
    wrapper = mount(ToggleSwitch, { props: { checked: false, disabled: true } })
    expect(wrapper.find('button').element.disabled).toBe(true)
    wrapper.find('button').element.click()
    expect(wrapper.emitted('change')).toBeUndefined()
  })
})
