import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useSettingsStore } from './settings.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'

let fake
let settings
const registered = (accelerator) => ({ kind: 'registered', accelerator })

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  settings = useSettingsStore()
})
afterEach(() => fake.restore())

describe('the main shortcut at start-up', () => {
  it.each([
    ['a fallback', 'Control+Alt+R', registered('Alt+Shift+D'), 'Alt+Shift+D', 'Control+Alt+R'],
    ['the stored one registered', 'Control+Alt+R', registered('Control+Alt+R'), 'Control+Alt+R', null],
    ['a conflict', 'Control+Alt+R', { kind: 'conflict', accelerator: 'Alt+Shift+D' }, 'Control+Alt+R', null],
    ['an invalid stored text', 'Banana', { kind: 'invalid', accelerator: 'Banana' }, 'Banana', null],
    ['no status', 'Control+Alt+R', null, 'Control+Alt+R', null],
  ])('%s', (_, stored, status, shortcut, fallbackFrom) => {
    settings.hydrate(stored, status)
    expect(settings.$state).toMatchObject({ shortcut, fallbackFrom, status })
  })
})

describe('changeShortcut', () => {
  beforeEach(() => settings.hydrate('Control+Alt+R', registered('Alt+Shift+D')))

  it('stores a shortcut that registered and forgets the fallback', async () => {
    fake.answer('set_shortcut', registered('Control+Shift+K'))
    expect(await settings.changeShortcut('Ctrl+Shift+K')).toEqual(registered('Control+Shift+K'))
    expect(settings.$state).toMatchObject({ shortcut: 'Control+Shift+K', fallbackFrom: null, saveFailed: false })
    expect(settings.status).toEqual(registered('Control+Shift+K'))
    expect(fake.names()).toEqual(['set_shortcut', 'save_shortcut'])
    expect(fake.callsOf('save_shortcut')[0].args).toEqual({ shortcut: 'Control+Shift+K' })
  })

  it('marks a failed save but keeps the registered shortcut', async () => {
    fake.answer('save_shortcut', rejects('disk full'))
    await settings.changeShortcut('Control+K')
    expect(settings.$state).toMatchObject({ shortcut: 'Control+K', saveFailed: true })
  })

  it.each(['conflict', 'invalid', 'reserved'])('changes nothing for a %s answer', async (kind) => {
    const before = JSON.parse(JSON.stringify(settings.$state))
    fake.answer('set_shortcut', { kind, accelerator: 'Alt+F4' })
    expect(await settings.changeShortcut('Alt+F4')).toEqual({ kind, accelerator: 'Alt+F4' })
    expect(settings.$state).toEqual(before)
    expect(fake.names()).toEqual(['set_shortcut'])
  })

  it('lets a failure of the command itself reach the caller', async () => {
    fake.answer('set_shortcut', rejects('invalid args: accelerator'))
    await expect(settings.changeShortcut('x')).rejects.toBe('invalid args: accelerator')
    expect(settings.shortcut).toBe('Alt+Shift+D')
  })
})

describe('the links switch', () => {
  it.each([
    [false, false],
    [true, true],
    [null, true],
    [undefined, true],
  ])('starts as %j → %j', (stored, allowed) => {
    settings.hydrateLinks(stored)
    expect(settings.allowLinks).toBe(allowed)
  })

  it('changes at once and saves', async () => {
    const saving = settings.setAllowLinks(false)
    expect(settings.allowLinks).toBe(false)
    await saving
    expect(fake.callsOf('save_allow_links').map((c) => c.args)).toEqual([{ allowed: false }])
    expect(settings.saveFailed).toBe(false)
  })

  it('lets the answer that arrives last decide whether the save failed', async () => {
    fake.hold('save_allow_links')
    const first = settings.setAllowLinks(false)
    const second = settings.setAllowLinks(true)
    const [a, b] = fake.held('save_allow_links')
    b.resolve(null)
    await second
    expect(settings.saveFailed).toBe(false)
    a.reject('disk full')
    await first
    expect(settings.saveFailed).toBe(true)
    expect(settings.allowLinks).toBe(true)
  })
})
