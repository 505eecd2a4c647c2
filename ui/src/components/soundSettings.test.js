import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import SoundSettings from './SoundSettings.vue'
import { mountView, setUpView } from '../../tests/mountView.js'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useSoundsStore, soundMessages } from '../stores/sounds.js'

let fake
let wrapper
let pinia
let sounds
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  sounds = useSoundsStore()
})

async function open(stored) {
  sounds.hydrate(stored)
  wrapper = mountView(SoundSettings, { pinia })
  await flushPromises()
}

const switches = () => wrapper.findAll('[role="switch"]')
const state = () => switches().map((s) => [s.attributes('aria-checked'), s.element.disabled])
const byLabel = (label) => wrapper.find(`[aria-label="${label}"]`)

describe('the dice sounds rows', () => {
  it.each([
    ['dice sounds on', { dice: true, naturalTwenty: true, naturalOne: false }, [['true', false], ['true', false], ['false', false]]],
    ['dice sounds off: the natural switches keep their values, disabled', { dice: false, naturalTwenty: true, naturalOne: false },
      [['false', false], ['true', true], ['false', true]]],
  ])('%s', async (_name, stored, expected) => {
    await open(stored)
    expect(state()).toEqual(expected)
    const labels = switches().map((s) => document.getElementById(s.attributes('aria-labelledby')).textContent)
    expect(labels).toEqual(['Dice sounds', 'Sound for a natural 20', 'Sound for a natural 1'])
  })

  it('saves each switch, and turning dice sounds back on frees the natural switches', async () => {
    await open({ dice: false, naturalTwenty: true, naturalOne: true })
    await switches()[0].trigger('click')
    await flushPromises()
    await switches()[2].trigger('click')
    await flushPromises()
    expect(fake.callsOf('save_sounds').map((c) => c.args)).toEqual([
      { dice: true, naturalTwenty: true, naturalOne: true },
      { dice: true, naturalTwenty: true, naturalOne: false },
    ])
    expect(state()).toEqual([['true', false], ['true', false], ['false', false]])
  })

  it('offers "Use default" only for a kind with its own sound, and plays each kind', async () => {
    await open({ dice: true, customNaturalTwenty: true, customNaturalOne: false })
    expect(byLabel('Use default sound for a natural 20').exists()).toBe(true)
    expect(byLabel('Use default sound for a natural 1').exists()).toBe(false)
    const play = vi.spyOn(sounds, 'play').mockImplementation(() => {})
    await byLabel('Play the sound for a natural 1').trigger('click')
    expect(play).toHaveBeenCalledWith('one')
    await byLabel('Use default sound for a natural 20').trigger('click')
    await flushPromises()
    expect(fake.callsOf('remove_sound').map((c) => c.args.slot)).toEqual(['natural-20'])
    expect(byLabel('Use default sound for a natural 20').exists()).toBe(false)
  })

  it('takes the same file picked twice, for the kind whose button was pressed, and announces it', async () => {
    await open({ dice: true })
    const chosen = []
    vi.spyOn(sounds, 'chooseSound').mockImplementation(async (kind, file) => {
      chosen.push([kind, file.name])
      return true
    })
    const input = wrapper.find('input[type="file"][accept="audio/*"]')
    const file = new File([new Uint8Array([1, 2, 3])], 'crit.ogg', { type: 'audio/ogg' })
    for (const label of ['Choose sound for a natural 20', 'Choose sound for a natural 20', 'Choose sound for a natural 1']) {
      await byLabel(label).trigger('click')
      Object.defineProperty(input.element, 'files', { value: [file], configurable: true })
      await input.trigger('change')
      await flushPromises()
      expect(input.element.value).toBe('')
    }
    expect(chosen).toEqual([['twenty', 'crit.ogg'], ['twenty', 'crit.ogg'], ['one', 'crit.ogg']])
    expect(useAnnouncerStore().spoken).toMatchObject({ text: 'Sound chosen.', count: 3 })
  })

  it('shows the store\'s message in error style', async () => {
    await open({ dice: true })
    sounds.message = soundMessages.tooLarge
    await flushPromises()
    const line = wrapper.find('.message-line')
    expect([line.text(), line.classes('error')]).toEqual([soundMessages.tooLarge, true])
  })
})
