import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import SettingsView from './SettingsView.vue'
import { mountView, setUpView, press } from '../../tests/mountView.js'
import { rejects } from '../../tests/fakeBridge.js'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useSettingsStore } from '../stores/settings.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { useDiceStore } from '../stores/dice.js'
import { useUpdatesStore, updateTexts } from '../stores/updates.js'
import { useShareStore, shareTexts } from '../stores/share.js'
import { mainShortcutMessage } from '../shortcuts/mainShortcutMessage.js'

let fake
let wrapper
let pinia
let s
beforeEach(() => {
  ({ fake, pinia } = setUpView())
  s = {
    announcer: useAnnouncerStore(),
    navigation: useNavigationStore(),
    settings: useSettingsStore(),
    appearance: useAppearanceStore(),
    dice: useDiceStore(),
    updates: useUpdatesStore(),
    share: useShareStore(),
  }
  s.settings.hydrate('Alt+Shift+D', { kind: 'registered', accelerator: 'Alt+Shift+D' })
})

async function open() {
  s.navigation.go('settings')
  wrapper = mountView(SettingsView, { pinia })
  await flushPromises()
  return wrapper
}

const byLabel = (label) => wrapper.find(`[aria-label="${label}"]`)
const buttonText = (text) => wrapper.findAll('button').find((b) => b.text().replace(/\s+/g, ' ').trim() === text)
const shortcutLine = () => section('Global shortcut').find('.message-line').text()
const still = ' Your previous shortcut still works.'
// The section under this heading.
const section = (heading) => wrapper.findAll('.settings-section').find((part) => part.find('h2').text() === heading)

async function record(keys) {
  await byLabel('Change global shortcut').trigger('click')
  press(keys.key, { code: keys.code, ctrlKey: true, altKey: true })
  await flushPromises()
}

describe('the shortcut line', () => {
  it.each([
    ['nothing to say', {}, ''],
    ['a conflict at start', { status: { kind: 'conflict', accelerator: 'Alt+Shift+D' } },
      'Alt+Shift+D is in use by another app. Choose another shortcut, or use the tray icon.'],
    ['the fallback', { fallbackFrom: 'Control+K', shortcut: 'Alt+Shift+D' },
      'Control+K could not be registered. Alt+Shift+D is active for now.'],
    ['the last attempt before a conflict', { lastAttempt: { kind: 'conflict', accelerator: 'Control+J' }, status: { kind: 'conflict', accelerator: 'X' } },
      `Control+J is in use by another app.${still}`],
    ['a reserved attempt', { lastAttempt: { kind: 'reserved', accelerator: 'Super+L' } }, `That combination is used by the system. Choose another.${still}`],
    ['an attempt that registered silences the start problems', { lastAttempt: { kind: 'registered', accelerator: 'Control+J' }, fallbackFrom: 'Control+K' }, ''],
    ['a failed download page above everything', { downloadFailed: true, lastAttempt: { kind: 'conflict', accelerator: 'Control+J' } },
      'Could not open the download page.'],
  ])('%s', (_name, given, text) => {
    expect(mainShortcutMessage({ downloadFailed: false, lastAttempt: null, status: null, fallbackFrom: null, shortcut: '', ...given })).toBe(text)
  })

  it('records a conflicting shortcut, keeps the old one and says so; a registering one clears the line', async () => {
    fake.answerOnce('set_shortcut', { kind: 'conflict', accelerator: 'Control+Alt+J' })
    await open()
    await record({ key: 'j', code: 'KeyJ' })
    expect(fake.callsOf('set_shortcut').map((c) => c.args.accelerator)).toEqual(['Control+Alt+J'])
    expect(shortcutLine()).toBe(`Control+Alt+J is in use by another app.${still}`)
    expect(s.settings.shortcut).toBe('Alt+Shift+D')
    expect(fake.callsOf('save_shortcut')).toEqual([])
    await record({ key: 'k', code: 'KeyK' })
    expect(shortcutLine()).toBe('')
    expect(s.settings.shortcut).toBe('Control+Alt+K')
    expect(fake.callsOf('save_shortcut').map((c) => c.args.shortcut)).toEqual(['Control+Alt+K'])
  })

  it('a failing set_shortcut counts as a shortcut that cannot be used', async () => {
    fake.answer('set_shortcut', rejects('hot-key service gone'))
    await open()
    await record({ key: 'j', code: 'KeyJ' })
    expect(shortcutLine()).toBe(`That shortcut can't be used.${still}`)
    expect(byLabel('Change global shortcut').attributes('disabled')).toBeUndefined()
  })

  it('shows a failed download page first, and a new recording clears it', async () => {
    fake.answer('plugin:opener|open_url', rejects('no browser'))
    s.settings.hydrate('Control+K', { kind: 'registered', accelerator: 'Alt+Shift+D' })
    await open()
    expect(shortcutLine()).toBe('Control+K could not be registered. Alt+Shift+D is active for now.')
    await byLabel('Download page, opens in your browser').trigger('click')
    await flushPromises()
    expect(shortcutLine()).toBe('Could not open the download page.')
    await byLabel('Change global shortcut').trigger('click')
    await flushPromises()
    expect(shortcutLine()).toBe('Control+K could not be registered. Alt+Shift+D is active for now.')
  })
})

describe('the updates row', () => {
  const installFailed = updateTexts.installFailed
  it.each([
    ['idle', '', '', 'Check for updates', 'false'],
    ['checking', '', '', 'Checking…', 'true'],
    ['up_to_date', 'Up to date', ' · ', 'Check for updates', 'false'],
    ['available', '2.0.0 available', ' · ', 'Install and restart', 'false'],
    ['failed', "Couldn't check for updates. Try again later.", ' ', 'Check for updates', 'false'],
    ['installing', '', '', 'Installing…', 'true'],
    ['install_failed', installFailed, ' ', 'Check for updates', 'false'],
    ['restart_needed', 'Update installed. Quit and reopen Dicewick to finish.', ' ', 'Check for updates', 'true'],
  ])('%s', async (state, status, separator, button, inert) => {
    await open()
    s.updates.supported = true
    s.updates.state = state
    s.updates.version = state === 'available' ? '2.0.0' : null
    await flushPromises()
    const row = wrapper.find('.updates-row')
    expect(row.find('.updates-status').exists() ? row.find('.updates-status').text() : '').toBe(status)
    if (status) {
      expect(row.find('.updates-status').classes().includes('error')).toBe(['failed', 'install_failed'].includes(state))
      expect(row.find('.updates-separator').element.textContent).toBe(separator)
      expect(row.find('.updates-separator').attributes('aria-hidden')).toBe('true')
    } else {
      expect(row.find('.updates-separator').exists()).toBe(false)
    }
    const action = row.find('.updates-button')
    expect(action.text()).toBe(button)
    expect(action.attributes('aria-disabled')).toBe(inert)
    expect(action.element.disabled).toBe(false)
    const before = fake.names().length
    await action.trigger('click')
    await flushPromises()
    const asked = fake.names().slice(before)
    if (inert === 'true') expect(asked).toEqual([])
    else if (state === 'available') expect(asked).toContain('install_update')
    else expect(asked).toContain('check_for_update')
  })

  it('is absent while updates are unsupported, and repeats the announcement politely', async () => {
    await open()
    expect(wrapper.find('.updates-row').exists()).toBe(false)
    s.updates.supported = true
    s.updates.announcement = 'Up to date'
    await flushPromises()
    expect(wrapper.find('.updates-row [aria-live="polite"]').text()).toBe('Up to date')
    expect(wrapper.find('.updates-row [aria-live="polite"]').classes()).toContain('visually-hidden')
  })
})

describe('links', () => {
  it('the switch saves the choice and its hint follows it', async () => {
    await open()
    const toggle = section('Allow links and commands to roll').find('[role="switch"]')
    const hint = () => document.getElementById(toggle.attributes('aria-describedby')).textContent
    expect(document.getElementById(toggle.attributes('aria-labelledby')).textContent).toBe('Allow links and commands to roll')
    expect(hint()).toBe('Links and commands can roll dice.')
    await toggle.trigger('click')
    await flushPromises()
    expect(fake.callsOf('save_allow_links').map((c) => c.args.allowed)).toEqual([false])
    expect(toggle.attributes('aria-checked')).toBe('false')
    expect(hint()).toBe('Links and commands only open Dicewick.')
  })
})

describe('sharing', () => {
  const link = 'https://discord.com/api/webhooks/123/secret-token'
  const field = () => wrapper.find('input.share-link')

  it('never shows a saved link, and the saved link leaves the page', async () => {
    fake.answer('discord_status', { saved: true, sharing: false, name: 'Ana' })
    await open()
    expect(field().attributes()).toMatchObject({ type: 'password', autocomplete: 'off', autocapitalize: 'off', spellcheck: 'false' })
    expect(field().element.value).toBe('')
    expect(field().attributes('placeholder')).toBe('Saved. Paste a new link to replace it.')
    await field().setValue(link)
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(fake.callsOf('save_discord_webhook').map((c) => c.args.link)).toEqual([link])
    expect(field().element.value).toBe('')
    expect(document.documentElement.outerHTML).not.toContain('secret-token')
    const line = section('Share rolls to Discord').find('.message-line')
    expect([line.text(), line.classes('hint')]).toEqual([shareTexts.saved, true])
  })

  it('keeps a rejected link for correction and says why in error style', async () => {
    fake.answer('save_discord_webhook', rejects('invalid'))
    await open()
    expect(field().attributes('placeholder')).toBe('https://discord.com/api/webhooks/…')
    await field().setValue('https://example.org/hook')
    await byLabel('Save the webhook link').trigger('click')
    await flushPromises()
    expect(field().element.value).toBe('https://example.org/hook')
    const line = section('Share rolls to Discord').find('.message-line')
    expect([line.text(), line.classes('error')]).toEqual([shareTexts.invalidLink, true])
  })

  it('test and remove only while a link is saved; a test under way is inert', async () => {
    fake.answer('discord_status', { saved: true, sharing: false, name: '' })
    fake.hold('send_discord_test')
    await open()
    await byLabel('Send a test to Discord').trigger('click')
    await flushPromises()
    expect(byLabel('Send a test to Discord').attributes('aria-disabled')).toBe('true')
    await byLabel('Send a test to Discord').trigger('click')
    expect(fake.callsOf('send_discord_test')).toHaveLength(1)
    fake.held('send_discord_test')[0].resolve('sent')
    await flushPromises()
    expect(byLabel('Send a test to Discord').attributes('aria-disabled')).toBe('false')
    await byLabel('Remove the Discord webhook').trigger('click')
    await flushPromises()
    expect(fake.names()).toContain('remove_discord_webhook')
    expect(byLabel('Send a test to Discord').exists()).toBe(false)
  })

  it('saves the display name on its change event, and an unconfirmed edit on leaving', async () => {
    await open()
    const name = wrapper.find('input.share-name')
    expect(name.attributes('maxlength')).toBe('32')
    await name.setValue('Bea')
    await name.trigger('change')
    await flushPromises()
    await name.setValue('Cleo')
    wrapper.unmount()
    wrapper = null
    await flushPromises()
    expect(fake.callsOf('save_discord_name').map((c) => c.args.name)).toEqual(['Bea', 'Cleo'])
  })
})

describe('appearance', () => {
  it('dice colour by keyboard is saved; the hard-to-see hint shows only with 3D on', async () => {
    await open()
    const dice = wrapper.findAll('.color-choice')[0]
    const selected = dice.find('[role="radio"][aria-checked="true"]')
    selected.element.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true }))
    await flushPromises()
    expect(s.appearance.diceColor).toBe('bone')
    expect(fake.callsOf('save_appearance').map((c) => c.args)).toEqual([{ diceColor: 'bone', trayColor: 'dark-felt' }])
    s.appearance.setDiceColor('#402f26')
    s.dice.hydrate(true, false)
    await flushPromises()
    const hint = () => section('Appearance').find('.message-line.hint').text()
    expect(s.appearance.hardToSee).toBe(true)
    expect(hint()).toBe('The dice may be hard to see on this tray.')
    s.dice.hydrate(false, false)
    await flushPromises()
    expect(hint()).toBe('')
  })

  it('drops a dragged colour when the panel closes', async () => {
    await open()
    const input = wrapper.findAll('.color-choice')[1].find('input[type="color"]')
    input.element.showPicker = () => {}
    await wrapper.find('[aria-label="Custom tray color…"]').trigger('click')
    input.element.value = '#ff0000'
    await input.trigger('input')
    expect(s.appearance.trayHex).toBe('#ff0000')
    wrapper.unmount()
    wrapper = null
    expect(s.appearance.trayHex).toBe('#402f26')
    expect(fake.callsOf('save_appearance')).toEqual([])
    expect(fake.callsOf('set_picker_open').map((c) => c.args.open)).toEqual([true, false])
  })

  it('each picked image is taken, the same file twice too, and announced', async () => {
    await open()
    const chosen = []
    vi.spyOn(s.appearance, 'chooseTrayImage').mockImplementation(async (file) => {
      chosen.push(file.name)
      return true
    })
    const input = wrapper.find('input[type="file"][accept="image/*"]')
    const file = new File([new Uint8Array([1, 2, 3])], 'felt.png', { type: 'image/png' })
    for (let i = 0; i < 2; i++) {
      await buttonText('Choose image').trigger('click')
      Object.defineProperty(input.element, 'files', { value: [file], configurable: true })
      await input.trigger('change')
      await flushPromises()
      expect(input.element.value).toBe('')
    }
    expect(chosen).toEqual(['felt.png', 'felt.png'])
    expect(s.announcer.spoken.text).toBe('Image chosen.')
    expect(fake.callsOf('set_picker_open').map((c) => c.args)).toEqual([
      { open: true, kind: 'file' }, { open: false }, { open: true, kind: 'file' }, { open: false },
    ])
  })

  it('Remove image only while there is one; its failure shows on the image line', async () => {
    fake.answer('remove_tray_image', rejects('disk'))
    await open()
    expect(buttonText('Remove image')).toBeUndefined()
    s.appearance.hasTrayImage = true
    await flushPromises()
    await buttonText('Remove image').trigger('click')
    await flushPromises()
    expect(section('Appearance').find('.message-line.error').text()).toBe("Couldn't remove the image.")
  })
})

describe('opening and leaving', () => {
  it('labels each section with a heading as a group by that heading, and makes no landmark of it', async () => {
    s.updates.supported = true
    await open()
    const groups = wrapper.findAll('[role="group"]').filter((part) => part.classes('settings-section'))
    const headings = groups.map((part) => document.getElementById(part.attributes('aria-labelledby'))?.textContent)
    expect(headings).toEqual(wrapper.findAll('h2').map((h) => h.text()))
    expect(headings).toEqual([
      'Global shortcut', 'Dice sounds', 'Appearance', 'Updates', 'Allow links and commands to roll', 'Share rolls to Discord',
    ])
    expect(wrapper.findAll('section, [role="region"]')).toEqual([])
  })

  it('empties old messages, loads sharing, shows the version and leads to the other views', async () => {
    s.updates.announcement = 'Up to date'
    s.share.message = 'Webhook removed.'
    await open()
    expect(s.updates.announcement).toBe('')
    expect(fake.names()).toEqual(expect.arrayContaining(['discord_status', 'plugin:app|version']))
    const footer = wrapper.findAll('.settings-footer > *')
    expect(footer.map((part) => part.text())).toEqual(['Dicewick 1.0.1', '·', 'Third-party licenses'])
    expect(footer[1].attributes('aria-hidden')).toBe('true')
    await byLabel('Manage favorites').trigger('click')
    expect(s.navigation.view).toBe('favorites')
  })

  it('without a version the footer reads Dicewick; back from the notices the focus is on their button', async () => {
    fake.answer('plugin:app|version', rejects('unknown'))
    s.navigation.go('settings')
    s.navigation.go('licenses')
    s.navigation.back()
    wrapper = mountView(SettingsView, { pinia })
    await flushPromises()
    expect(wrapper.find('.settings-footer span').text()).toBe('Dicewick')
    expect(document.activeElement.textContent).toBe('Third-party licenses')
  })

  it('quits through the native half, ignoring a failure', async () => {
    fake.answer('quit_app', rejects('busy'))
    await open()
    await buttonText('Quit Dicewick').trigger('click')
    await flushPromises()
    expect(fake.callsOf('quit_app')).toHaveLength(1)
  })
})
