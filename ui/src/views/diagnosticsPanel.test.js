import { describe, it, expect, beforeEach } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import DiagnosticsPanel from './DiagnosticsPanel.vue'
import { mountView } from '../../tests/mountView.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

const beforePlacement = {
  platform: 'linux',
  appVersion: '1.0.1',
  tray: null,
  monitor: null,
  workArea: null,
  scale: null,
  requested: [414, 480],
  placement: null,
  monitors: [],
  shortcut: { kind: 'registered', accelerator: 'Alt+Shift+D' },
  lastLink: null,
}

const placed = {
  platform: 'linux',
  appVersion: '1.0.1',
  tray: { x: 1890, y: 1050, width: 24, height: 24 },
  monitor: { x: 0, y: 0, width: 1920, height: 1080 },
  workArea: { x: 0, y: 0, width: 1920, height: 1040 },
  scale: 1.25,
  requested: [562, 480],
  placement: { x: 1378.5, y: 442, width: 702.5, height: 600 },
  monitors: [
    { name: 'HDMI-1', bounds: { x: 0, y: 0, width: 1920, height: 1080 }, workArea: { x: 0, y: 0, width: 1920, height: 1040 }, scale: 1.25 },
    { name: null, bounds: { x: 1920, y: 0, width: 1280, height: 1024 }, workArea: { x: 1920, y: 0, width: 1280, height: 1024 }, scale: 1 },
  ],
  shortcut: { kind: 'conflict', accelerator: 'Control+Alt+R' },
  lastLink: { reason: 'unknown_action', length: 23 },
}

let fake
let wrapper
beforeEach(() => {
  fake = useFakeBridge()
})

async function show(record) {
  if (record !== undefined) fake.answer('get_diagnostics', record)
  wrapper = mountView(DiagnosticsPanel)
  await flushPromises()
  return wrapper
}

const rows = () =>
  Object.fromEntries(wrapper.findAll('dt').map((dt, i) => [dt.text(), wrapper.findAll('dd')[i].text()]))
const status = () => wrapper.get('[role="status"]').text()
const button = (label) => wrapper.findAll('button').find((b) => b.text() === label)

describe('DiagnosticsPanel', () => {
  it('shows every field as not known yet before the popover was ever placed', async () => {
    await show(beforePlacement)
    expect(rows()).toEqual({
      System: 'linux · Dicewick 1.0.1',
      'Tray icon': 'Not known yet',
      Monitor: 'Not known yet',
      'Work area': 'Not known yet',
      Scale: 'Not known yet',
      Requested: '414 × 480',
      Placement: 'Not known yet',
      Monitors: '0',
      'Last link not understood': 'None',
    })
    expect(wrapper.findAll('dt').map((d) => d.text())[0]).toBe('System')
    expect(wrapper.get('.shortcut').text()).toBe('Shortcut Alt+Shift+D is active')
    expect(status()).toBe('')
  })

  it('shows a placement, the monitors, the shortcut state and the last link not understood', async () => {
    await show(placed)
    expect(rows()).toMatchObject({
      'Tray icon': '1890, 1050 · 24 × 24',
      Monitor: '0, 0 · 1920 × 1080',
      'Work area': '0, 0 · 1920 × 1040',
      Scale: '1.25',
      Requested: '562 × 480',
      Placement: '1378.5, 442 · 702.5 × 600',
      Monitors: '2',
      'Last link not understood': 'unknown_action · 23 bytes',
    })
    expect(wrapper.get('.shortcut').text()).toBe('Shortcut Control+Alt+R is in use by another app')
  })

  it('copies the record as received, indented by two spaces, and says so', async () => {
    await show(placed)
    await button('Copy report').trigger('click')
    await flushPromises()
    const copies = fake.callsOf('plugin:clipboard|write_text')
    expect(copies).toHaveLength(1)
    expect(copies[0].args.text).toBe(JSON.stringify(placed, null, 2))
    expect(Object.keys(JSON.parse(copies[0].args.text))).toEqual(Object.keys(placed))
    expect(status()).toBe('Copied')
  })

  it('says when the report could not be copied and keeps the record shown', async () => {
    await show(placed)
    fake.answer('plugin:clipboard|write_text', rejects('clipboard busy'))
    await button('Copy report').trigger('click')
    await flushPromises()
    expect(status()).toBe('Could not copy the report.')
    expect(rows().Monitors).toBe('2')
  })

  it('clears "Copied" on Refresh before loading again, and shows the new record', async () => {
    await show(beforePlacement)
    await button('Copy report').trigger('click')
    await flushPromises()
    expect(status()).toBe('Copied')
    fake.hold('get_diagnostics')
    await button('Refresh').trigger('click')
    expect(status()).toBe('')
    fake.held('get_diagnostics')[0].resolve(placed)
    await flushPromises()
    expect(rows().Monitors).toBe('2')
  })

  it('says when diagnostics cannot be loaded, keeps a record shown before, and copies nothing without one', async () => {
    await show(rejects('the display is gone'))
    expect(wrapper.find('dl').exists()).toBe(false)
    expect(status()).toBe('Could not load diagnostics.')
    await button('Copy report').trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:clipboard|write_text')).toHaveLength(0)
    expect(status()).toBe('Could not load diagnostics.')

    fake.answer('get_diagnostics', placed)
    await button('Refresh').trigger('click')
    await flushPromises()
    expect(status()).toBe('')
    fake.answer('get_diagnostics', rejects('the display is gone'))
    await button('Refresh').trigger('click')
    await flushPromises()
    expect(status()).toBe('Could not load diagnostics.')
    expect(rows().Monitors).toBe('2')
  })
})
