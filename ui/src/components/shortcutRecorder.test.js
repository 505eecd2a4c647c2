import { describe, it, expect, beforeEach } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import ShortcutRecorder from './ShortcutRecorder.vue'
import { mountView, press } from '../../tests/mountView.js'
import { useShortcutRecorderStore } from '../stores/shortcutRecorder.js'

let wrapper
let recorderStore
beforeEach(() => {
  setActivePinia(createPinia())
  recorderStore = useShortcutRecorderStore()
})

async function recorder(props = {}) {
  const pinia = createPinia()
  setActivePinia(pinia)
  recorderStore = useShortcutRecorderStore()
  wrapper = mountView(ShortcutRecorder, { pinia, props: { name: 'shortcut', emptyText: 'None', ...props } })
  return wrapper
}
async function start() {
  await wrapper.find('button').trigger('click')
  await flushPromises()
}
const focusedLabel = () => document.activeElement.getAttribute('aria-label')

describe('shortcut recorder', () => {
  it.each([
    ['Control+Shift+K', { key: 'K', code: 'KeyK', ctrlKey: true, shiftKey: true }],
    ['Alt+Up', { key: 'ArrowUp', code: 'ArrowUp', altKey: true }],
    ['Super+/', { key: '/', code: 'Slash', metaKey: true }],
  ])('records %s', async (accelerator, event) => {
    await recorder()
    await start()
    const { key, ...flags } = event
    const sent = press(key, { target: document.activeElement, ...flags })
    await flushPromises()
    expect(sent.defaultPrevented).toBe(true)
    expect(wrapper.emitted('record')).toEqual([[accelerator]])
    expect(recorderStore.recording).toBe(false)
    expect(focusedLabel()).toBe('Set shortcut')
  })

  it('keeps recording on a modifier alone and lets Shift+K through', async () => {
    await recorder()
    await start()
    expect(wrapper.emitted('start')).toHaveLength(1)
    expect(recorderStore.recording).toBe(true)
    expect(focusedLabel()).toBe('Cancel shortcut change')
    expect(wrapper.find('.recorder-prompt').text()).toBe('Press the new shortcut')
    expect(press('Control', { code: 'ControlLeft', ctrlKey: true }).defaultPrevented).toBe(true)
    expect(press('K', { code: 'KeyK', shiftKey: true }).defaultPrevented).toBe(false)
    expect(press('F', { code: 'Numpad5', altKey: true }).defaultPrevented).toBe(true)
    await flushPromises()
    expect(wrapper.emitted('record')).toBeUndefined()
    expect(recorderStore.recording).toBe(true)
  })

  it('takes Escape so that the popover stays open', async () => {
    await recorder({ accelerator: 'Alt+1' })
    let closedBy = null
    const shell = (event) => {
      if (event.key === 'Escape' && !event.defaultPrevented) closedBy = event
    }
    document.addEventListener('keydown', shell)
    await start()
    press('Escape', { code: 'Escape', target: document.activeElement })
    await flushPromises()
    document.removeEventListener('keydown', shell)
    expect(closedBy).toBe(null)
    expect(recorderStore.recording).toBe(false)
    expect(wrapper.emitted('record')).toBeUndefined()
    expect(focusedLabel()).toBe('Change shortcut')
    // Not recording any more: Escape is left to the page.
    expect(press('Escape').defaultPrevented).toBe(false)
  })

  it.each([
    ['Alt+1', 'None', 'shortcut', 'Change', 'Change shortcut'],
    ['', 'None', 'shortcut', 'Set', 'Set shortcut'],
    ['', '', '', 'Change', 'Change'],
  ])('with %j and empty text %j names its button', async (accelerator, emptyText, name, text, label) => {
    await recorder({ accelerator, emptyText, name })
    const button = wrapper.find('button')
    expect([button.text(), button.attributes('aria-label')]).toEqual([text, label])
  })

  it('is disabled while busy and takes the focus back when the check ends', async () => {
    await recorder({ busy: true, accelerator: 'Alt+1' })
    expect(wrapper.find('button').attributes('disabled')).toBeDefined()
    document.activeElement?.blur?.()
    await wrapper.setProps({ busy: false })
    await flushPromises()
    expect(focusedLabel()).toBe('Change shortcut')
  })

  it('stops recording when it goes away', async () => {
    await recorder()
    await start()
    wrapper.unmount()
    wrapper = null
    expect(recorderStore.recording).toBe(false)
    expect(press('k', { code: 'KeyK', ctrlKey: true }).defaultPrevented).toBe(false)
  })
})
