import { describe, it, expect, afterEach } from 'vitest'
import * as bridge from './index.js'
import { createChannelTransport } from './transport.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

// Every command of the native dispatch table, exactly as the native side spells it.
const NATIVE_COMMANDS = [
  'quit_app', 'app_info', 'load_state', 'save_shortcut', 'save_three_d', 'save_favorites',
  'save_appearance', 'save_sounds', 'save_allow_links', 'save_last_custom', 'save_tray_image',
  'load_tray_image', 'remove_tray_image', 'save_sound', 'load_sound', 'remove_sound',
  'set_popover_size', 'hide_popover', 'set_picker_open', 'set_shortcut', 'shortcut_status',
  'check_favorite_shortcut', 'take_pending_roll', 'update_check_due', 'check_for_update',
  'install_update', 'restart_for_update', 'discord_status', 'save_discord_webhook',
  'remove_discord_webhook', 'set_sharing', 'save_discord_name', 'send_discord_test', 'share_roll',
  'get_diagnostics', 'perf_mode', 'perf_report',
]

// The wrappers that answer a question or send a report are named for it; every other one is the
// command's name in camel case.
const wrapperNames = { app_info: 'getAppInfo', shortcut_status: 'getShortcutStatus', perf_mode: 'isPerfMode', perf_report: 'sendPerfReport' }
const wrapperOf = (name) => wrapperNames[name] ?? name.replace(/_([a-z])/g, (_, c) => c.toUpperCase())

let fake
afterEach(() => fake && fake.restore())

describe('command wrappers', () => {
  const cases = [
    [() => bridge.saveShortcut('Alt+Shift+D'), 'save_shortcut', { shortcut: 'Alt+Shift+D' }],
    [() => bridge.saveThreeD(false), 'save_three_d', { enabled: false }],
    [() => bridge.saveFavorites([]), 'save_favorites', { favorites: [] }],
    [() => bridge.saveAppearance('copper', '#402f26'), 'save_appearance', { diceColor: 'copper', trayColor: '#402f26' }],
    [() => bridge.saveSounds({ dice: true, naturalTwenty: false, naturalOne: true, extra: 1 }), 'save_sounds',
      { dice: true, naturalTwenty: false, naturalOne: true }],
    [() => bridge.saveAllowLinks(true), 'save_allow_links', { allowed: true }],
    [() => bridge.saveLastCustom({ name: '', expression: '2d6', mode: 'normal' }), 'save_last_custom',
      { roll: { name: '', expression: '2d6', mode: 'normal' } }],
    [() => bridge.loadSound('natural-twenty'), 'load_sound', { slot: 'natural-twenty' }],
    [() => bridge.removeSound('natural-one'), 'remove_sound', { slot: 'natural-one' }],
    [() => bridge.setPopoverSize(414, 480), 'set_popover_size', { width: 414, height: 480 }],
    [() => bridge.setPickerOpen(true, 'color'), 'set_picker_open', { open: true, kind: 'color' }],
    [() => bridge.setPickerOpen(false), 'set_picker_open', { open: false }],
    [() => bridge.setShortcut('Ctrl+K'), 'set_shortcut', { accelerator: 'Ctrl+K' }],
    [() => bridge.checkFavoriteShortcut('fav-1', 'Ctrl+1'), 'check_favorite_shortcut', { id: 'fav-1', accelerator: 'Ctrl+1' }],
    [() => bridge.saveDiscordWebhook('https://x'), 'save_discord_webhook', { link: 'https://x' }],
    [() => bridge.setSharing(true), 'set_sharing', { on: true }],
    [() => bridge.saveDiscordName('Ana'), 'save_discord_name', { name: 'Ana' }],
    [() => bridge.shareRoll({ label: '' }), 'share_roll', { roll: { label: '' } }],
    [() => bridge.sendPerfReport('r'), 'perf_report', { report: 'r' }],
    [() => bridge.getShortcutStatus(), 'shortcut_status', {}],
    [() => bridge.isPerfMode(), 'perf_mode', {}],
    [() => bridge.getAppInfo(), 'app_info', {}],
    [() => bridge.writeClipboardText('2d6+3: 10'), 'plugin:clipboard|write_text', { text: '2d6+3: 10' }],
    [() => bridge.openUrl('https://dicewick.app/guide'), 'plugin:opener|open_url', { url: 'https://dicewick.app/guide' }],
    [() => bridge.getAppVersion(), 'plugin:app|version', {}],
  ]
  it.each(cases)('%#: sends %s with its argument keys', async (run, name, args) => {
    fake = useFakeBridge()
    await run()
    expect(fake.calls).toEqual([{ name, args, headers: {} }])
  })

  it('has one wrapper for every native command', async () => {
    fake = useFakeBridge()
    for (const name of NATIVE_COMMANDS) {
      expect(typeof bridge[wrapperOf(name)], name).toBe('function')
    }
    for (const [name, wrapper] of Object.entries(wrapperNames)) {
      expect(bridge[name.replace(/_([a-z])/g, (_, c) => c.toUpperCase())], `${wrapper} has no second name`).toBeUndefined()
    }
  })

  it('sends the raw uploads as bytes, the sound slot as a header', async () => {
    const bytes = new Uint8Array([0xff, 0xd8, 0xff])
    fake = useFakeBridge()
    await bridge.saveTrayImage(bytes)
    await bridge.saveSound('natural-one', bytes)
    expect(fake.calls).toEqual([
      { name: 'save_tray_image', args: bytes, headers: {} },
      { name: 'save_sound', args: bytes, headers: { slot: 'natural-one' } },
    ])
  })

  it('rejects with the plain error text', async () => {
    fake = useFakeBridge({ answers: { save_appearance: rejects('not a color') } })
    await expect(bridge.saveAppearance('Copper', 'x')).rejects.toBe('not a color')
  })
})

describe('events', () => {
  it('hands the handler the payload only and stops after unsubscribing', async () => {
    fake = useFakeBridge()
    const heard = []
    const stop = await bridge.onPopoverVisibility((payload) => heard.push(payload))
    expect(fake.emit('popover-visibility', true)).toBe(1)
    await stop()
    expect(fake.emit('popover-visibility', false)).toBe(0)
    expect(heard).toEqual([true])
    expect(fake.names()).toEqual(['listen:popover-visibility', 'unlisten:popover-visibility'])
    const [listenCall, unlistenCall] = fake.calls
    expect(listenCall.args).toMatchObject({ event: 'popover-visibility', target: null })
    expect(typeof listenCall.args.handler).toBe('number')
    expect(unlistenCall.args).toEqual({ event: 'popover-visibility', eventId: 1 })
  })

  it('a handler whose subscription failed is never called', async () => {
    fake = useFakeBridge({ answers: { 'plugin:event|listen': rejects('event service unavailable') } })
    const heard = []
    await expect(bridge.onNavigate((p) => heard.push(p))).rejects.toBe('event service unavailable')
    const handler = fake.calls[0].args.handler
    window.__dicewickDispatch(handler, { event: 'navigate', id: 1, payload: 'settings' })
    expect(heard).toEqual([])
  })
})

describe('channel transport wire format', () => {
  function respond(status, type, body) {
    return async (url, init) => {
      respond.last = { url, init }
      return new Response(body, { status, headers: type ? { 'Content-Type': type } : {} })
    }
  }

  const answers = [
    ['a JSON value', 200, 'application/json', '{"width":414.0,"height":480.0}', { ok: { width: 414, height: 480 } }],
    ['JSON null', 200, 'application/json', 'null', { ok: null }],
    ['an empty byte answer', 200, 'application/octet-stream', new Uint8Array(0), { ok: new Uint8Array(0) }],
    ['bytes', 200, 'application/octet-stream', new Uint8Array([1, 2, 3]), { ok: new Uint8Array([1, 2, 3]) }],
    ['an error text', 400, 'application/json', '"not a color"', { err: 'not a color' }],
    ['an unknown command', 400, 'application/json', '"Command nope not found"', { err: 'Command nope not found' }],
    ['a refusal with a plain body', 403, 'text/plain', 'Forbidden', { err: 'Forbidden' }],
  ]
  it.each(answers)('reads %s', async (_, status, type, body, expected) => {
    const transport = createChannelTransport(respond(status, type, body))
    const outcome = transport.invoke('x', {}).then((ok) => ({ ok }), (err) => ({ err }))
    expect(await outcome).toEqual(expected)
  })

  it('posts JSON arguments to the command path, the name escaped', async () => {
    const fetchImpl = respond(200, 'application/json', '1')
    await createChannelTransport(fetchImpl).invoke('plugin:event|listen', { event: 'navigate', target: null, handler: 3 })
    expect(respond.last.url).toBe('dicewick-ipc://localhost/plugin%3Aevent%7Clisten')
    expect(respond.last.init.method).toBe('POST')
    expect(respond.last.init.headers['Content-Type']).toBe('application/json')
    expect(JSON.parse(respond.last.init.body)).toEqual({ event: 'navigate', target: null, handler: 3 })
  })

  it('posts raw bytes with the extra headers and the byte content type', async () => {
    const bytes = new Uint8Array([9, 8])
    await createChannelTransport(respond(200, 'application/json', 'null')).invoke('save_sound', bytes, { headers: { slot: 'natural-twenty' } })
    expect(respond.last.init.body).toBe(bytes)
    expect(respond.last.init.headers).toEqual({ slot: 'natural-twenty', 'Content-Type': 'application/octet-stream' })
  })

  it('turns an unreachable channel into an error text', async () => {
    const transport = createChannelTransport(async () => {
      throw new TypeError('Failed to fetch')
    })
    await expect(transport.invoke('load_state', {})).rejects.toBe('The command channel is not reachable: Failed to fetch')
  })
})

describe('platform mark', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120', 'windows'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'linux'],
    ['Mozilla/5.0 (Linux; Android 14)', 'other'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'other'],
  ])('%s is %s', (ua, platform) => {
    const root = document.createElement('html')
    expect(bridge.markPlatform(root, ua)).toBe(platform)
    expect(root.getAttribute('data-platform')).toBe(platform)
  })
})

describe('fake bridge', () => {
  it('answers from its script: values, functions, queued answers, held calls, rejections', async () => {
    fake = useFakeBridge()
    fake.answer('save_favorites', (args) => args.favorites.map((f) => f.id))
    fake.answerOnce('load_sound', new Uint8Array([7]))
    fake.answer('remove_sound', () => {
      throw 'No such sound.'
    })
    fake.hold('hide_popover')
    const hidden = bridge.hidePopover()
    expect(await bridge.saveFavorites([{ id: 'a' }, { id: 'b' }])).toEqual(['a', 'b'])
    expect(await bridge.loadSound('natural-one')).toEqual(new Uint8Array([7]))
    expect(await bridge.loadSound('natural-one')).toEqual(new Uint8Array(0))
    await expect(bridge.removeSound('x')).rejects.toBe('No such sound.')
    await expect(bridge.invokeCommand('Load_state')).rejects.toBe('Command Load_state not found')
    await expect(bridge.invokeCommand('plugin:clipboard|read_text')).rejects.toBe('Command plugin:clipboard|read_text not allowed')
    fake.held('hide_popover')[0].resolve(null)
    expect(await hidden).toBe(null)
    expect(fake.held()).toEqual([])
    expect(fake.names()).toEqual([
      'hide_popover', 'save_favorites', 'load_sound', 'load_sound', 'remove_sound', 'Load_state', 'plugin:clipboard|read_text',
    ])
  })
})
