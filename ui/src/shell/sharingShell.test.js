// The shell with the real share and updates stores behind the fake bridge: what reaches the
// native half at start, at each roll and its reveal, and when the popover hides.
import { describe, it, expect, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import App from '../App.vue'
import { mountView, setUpView } from '../../tests/mountView.js'
import { defaultState } from '../../tests/fakeBridge.js'
import { useDiceStore } from '../stores/dice.js'
import { useShareStore, shareTexts } from '../stores/share.js'
import { useUpdatesStore } from '../stores/updates.js'
import { performRoll } from '../roll/performRoll.js'

// The 3D library never finishes loading here, and the performance report is not run.
vi.mock('../dice/diceBox.js', () => ({ createDiceBox: () => new Promise(() => {}) }))
vi.mock('../perf/perfRun.js', () => ({ runPerfReport: async () => {} }))

const fixed = (...faces) => ({ face: () => faces.shift() })

let current

// With 3D on, each result is held back while its dice roll, until the test reveals it.
async function start({ answers = {}, threeD = false } = {}) {
  const { fake, pinia } = setUpView({
    answers: {
      load_state: { ...defaultState, threeD },
      discord_status: { saved: true, sharing: false, name: 'Ana' },
      set_sharing: ({ on }) => on,
      ...answers,
    },
  })
  const wrapper = mountView(App, { pinia })
  await flushPromises()
  current = { fake, wrapper, share: useShareStore(), updates: useUpdatesStore(), dice: useDiceStore() }
  return current
}

const roll = async (expression, ...faces) => {
  await performRoll({ name: 'Hit', expression, mode: 'normal' }, fixed(...faces))
  await flushPromises()
}

describe('sharing through the shell', () => {
  it('loads the sharing status at start, after the stored state', async () => {
    const { fake, share } = await start()
    const names = fake.names()
    expect(names.indexOf('discord_status')).toBeGreaterThan(names.indexOf('perf_mode'))
    expect({ saved: share.saved, on: share.on, name: share.name }).toEqual({ saved: true, on: false, name: 'Ana' })
  })

  it('posts each roll made while on once its result shows', async () => {
    const { fake, share } = await start({ answers: { share_roll: 'posted' } })
    await share.setOn(true)
    await roll('2d6+1', 3, 4)
    expect(fake.callsOf('share_roll').map((c) => c.args.roll)).toEqual([
      { label: 'Hit', expression: '2d6+1', mode: 'normal', values: [3, 4] },
    ])
  })

  it('posts nothing for rolls made while off', async () => {
    const { fake } = await start()
    await roll('1d20', 5)
    expect(fake.callsOf('share_roll')).toEqual([])
  })

  it('waits for the dice to rest and posts only the roll that was revealed', async () => {
    const { fake, share, dice } = await start({ threeD: true, answers: { share_roll: 'posted' } })
    await share.setOn(true)
    await roll('1d20', 3)
    await roll('1d20', 18)
    expect(fake.callsOf('share_roll')).toEqual([])
    expect(dice.resultHidden).toBe(true)
    dice.settled(2)
    await flushPromises()
    expect(fake.callsOf('share_roll').map((c) => c.args.roll.values)).toEqual([[18]])
  })

  it('shows a notice in the status line and empties it when the popover hides', async () => {
    const { fake, share, wrapper } = await start({ answers: { share_roll: 'gone' } })
    await share.setOn(true)
    await roll('1d20', 5)
    expect(share.on).toBe(false)
    expect(wrapper.find('.status').text()).toBe(shareTexts.gone)
    fake.emit('popover-visibility', false)
    await flushPromises()
    expect(wrapper.find('.status').text()).toBe('')
  })

  it('saves a changed display name when the popover hides', async () => {
    const { fake, share } = await start()
    share.nameDraft = 'Bea'
    fake.emit('popover-visibility', false)
    await flushPromises()
    expect(fake.callsOf('save_discord_name').map((c) => c.args)).toEqual([{ name: 'Bea' }])
    fake.emit('popover-visibility', false)
    await flushPromises()
    expect(fake.callsOf('save_discord_name')).toHaveLength(1)
  })
})

describe('the update check at start', () => {
  it('asks app_info, then whether a check is due, then checks', async () => {
    const { fake, updates } = await start({
      answers: { update_check_due: true, check_for_update: { kind: 'available', version: '1.0.2' } },
    })
    const names = fake.names().filter((n) => ['app_info', 'update_check_due', 'check_for_update'].includes(n))
    expect(names).toEqual(['app_info', 'update_check_due', 'check_for_update'])
    expect({ state: updates.state, version: updates.version, announcement: updates.announcement }).toEqual({
      state: 'available',
      version: '1.0.2',
      announcement: '',
    })
  })

  it('starts no check in performance mode', async () => {
    const { fake } = await start({ answers: { perf_mode: true } })
    expect(fake.names()).not.toContain('app_info')
    expect(fake.names()).not.toContain('discord_status')
  })
})
