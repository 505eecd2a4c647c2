import { describe, it, expect, beforeEach } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import LastRoll from './LastRoll.vue'
import { mountView, setUpView, fixedFaces } from '../../tests/mountView.js'
import { useShareStore } from '../stores/share.js'
import { rollExpression } from '../dice/notation.js'

let fake
let wrapper
let pinia
let share
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  share = useShareStore()
})

const result = rollExpression({ name: '', expression: '1d20', mode: 'normal' }, fixedFaces(12)).result
const show = (props = { result }) => (wrapper = mountView(LastRoll, { pinia, props }))
const toggle = () => wrapper.find('[role="switch"]')

describe('the Share switch beside the last roll', () => {
  it('is absent while no webhook link is stored, and appears once one is', async () => {
    show()
    expect(toggle().exists()).toBe(false)
    share.saved = true
    await flushPromises()
    expect(toggle().exists()).toBe(true)
  })

  it('shows before the first roll too', () => {
    share.saved = true
    show({ result: null })
    expect(toggle().exists()).toBe(true)
  })

  it.each([
    [false, 'false', 'Post rolls to Discord', '○'],
    [true, 'true', 'Rolls are posted to Discord', '●'],
  ])('with sharing on = %s reads as checked %s', (on, checked, tooltip, mark) => {
    Object.assign(share, { saved: true, on })
    show()
    const button = toggle()
    expect(button.attributes('aria-label')).toBe('Share rolls to Discord')
    expect(button.attributes('aria-checked')).toBe(checked)
    expect(button.attributes('title')).toBe(tooltip)
    expect(button.attributes('type')).toBe('button')
    expect(button.text()).toBe(`${mark} Share`)
    expect(button.find('[aria-hidden="true"]').text()).toBe(mark)
  })

  it('switches sharing on and off through the native half', async () => {
    share.saved = true
    fake.answer('set_sharing', ({ on }) => on)
    show()
    await toggle().trigger('click')
    await flushPromises()
    expect(toggle().attributes('aria-checked')).toBe('true')
    await toggle().trigger('click')
    await flushPromises()
    expect(toggle().attributes('aria-checked')).toBe('false')
    expect(fake.callsOf('set_sharing').map((c) => c.args)).toEqual([{ on: true }, { on: false }])
  })

  it('stays off when the native half refuses to switch on', async () => {
    share.saved = true
    fake.answer('set_sharing', false)
    show()
    await toggle().trigger('click')
    await flushPromises()
    expect(toggle().attributes('aria-checked')).toBe('false')
  })

  it('sits among the card options before the 3D button', () => {
    share.saved = true
    show()
    const options = wrapper.findAll('.last-roll-options > *').map((el) => el.attributes('aria-label'))
    expect(options).toEqual(['Share rolls to Discord', '3D dice'])
  })
})
