import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest'
import { mount, flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { reactive, nextTick, defineComponent, h } from 'vue'
import App from '../App.vue'
import { useSessionStore } from '../stores/session.js'
import { shellServicesKey } from './keys.js'
import { useFakeBridge, rejects, defaultState } from '../tests/fakeBridge.js'
import { performRoll } from '../roll/performRoll.js'
import { statusMessages } from './statusLine.js'

const fixed = (...faces) => ({ face: () => faces.shift() })

function fakeStores(log) {
  const fn = (name) => vi.fn((...args) => log.push([name, ...args]))
  return {
    favorites: reactive({ items: [], unavailable: [], saveFailed: false, hydrate: vi.fn((items, unavailable) => {
      log.push(['favorites.hydrate', items, unavailable])
      favorites.items = items
    }) }),
    settings: reactive({ allowLinks: true, saveFailed: false, hydrate: fn('settings.hydrate'),
      hydrateLinks: vi.fn((allowed) => {
        log.push(['settings.hydrateLinks', allowed])
        settings.allowLinks = allowed
      }) }),
    builder: reactive({ adding: false, hydrateLastCustom: fn('builder.hydrateLastCustom') }),
    dice: reactive({ heldRoll: null, resultHidden: false, saveFailed: false, hydrate: fn('dice.hydrate'),
      rolled: fn('dice.rolled'), unwatched: fn('dice.unwatched'), catchUp: fn('dice.catchUp'),
      markUnavailable: fn('dice.markUnavailable') }),
    appearance: reactive({ diceHex: '#d67a3e', trayImageUrl: null, trayImageCss: null, saveFailed: false, hydrate: fn('appearance.hydrate'),
      clearPreviews: fn('appearance.clearPreviews'), loadTrayImage: fn('appearance.loadTrayImage') }),
    share: reactive({ notice: '', load: fn('share.load'), rolled: fn('share.rolled'), revealed: fn('share.revealed'),
      clearNotice: fn('share.clearNotice'), saveNameDraft: fn('share.saveNameDraft') }),
    updates: reactive({ launch: fn('updates.launch') }),
    sounds: reactive({ switches: { dice: true, naturalTwenty: true, naturalOne: true }, saveFailed: false,
      hydrate: fn('sounds.hydrate'), preload: fn('sounds.preload') }),
  }
}
let favorites
let settings

function setup({ stores = true, answers } = {}) {
  const log = []
  const fake = useFakeBridge({ answers })
  const made = fakeStores(log)
  favorites = made.favorites
  settings = made.settings
  const cues = {}
  for (const name of ['rolled', 'revealed', 'thrown', 'landed', 'setVisible', 'mute']) {
    cues[name] = vi.fn((...args) => log.push([`cues.${name}`, ...args]))
  }
  const player = { unlock: vi.fn(() => log.push(['player.unlock'])), close: vi.fn(() => log.push(['player.close'])) }
  const services = {
    stores: stores ? Object.fromEntries(Object.entries(made).map(([id, s]) => [id, () => s])) : {},
    soundPlayer: stores ? player : null,
    createRollSounds: stores ? () => cues : null,
    naturalKind: (r) => (r.keptNaturalTwenty ? 'twenty' : r.keptNaturalOne ? 'one' : null),
    closePicker: vi.fn(() => log.push(['closePicker'])),
    runPerfReport: vi.fn(async () => log.push(['runPerfReport'])),
    views: {
      quick: defineComponent({ render: () => h('p', { class: 'quick-view' }, 'quick') }),
      settings: defineComponent({ render: () => h('p', { class: 'settings-view' }, 'settings') }),
    },
  }
  const pinia = createPinia()
  setActivePinia(pinia)
  const wrapper = mount(App, { attachTo: document.body, global: { plugins: [pinia], provide: { [shellServicesKey]: services } } })
  return { fake, log, stores: made, wrapper, session: useSessionStore(), services, player }
}

let current
afterEach(() => {
  if (current) {
    current.wrapper.unmount()
    current.fake.restore()
    current = null
  }
  document.body.innerHTML = ''
  delete document.body.dataset.ready
})

const start = async (options) => {
  current = setup(options)
  await flushPromises()
  return current
}

describe('start sequence', () => {
  it('sends its calls in the documented order', async () => {
    const log = []
    const fake = useFakeBridge()
    fake.hold('load_state')
    const pinia = createPinia()
    setActivePinia(pinia)
    const wrapper = mount(App, { global: { plugins: [pinia], provide: { [shellServicesKey]: { stores: {}, views: {} } } } })
    current = { wrapper, fake, log }
    await flushPromises()
    expect(fake.names()).toEqual([
      'load_state', 'shortcut_status',
      'listen:popover-visibility', 'listen:pending-roll', 'listen:navigate',
      'listen:favorite-shortcuts-unavailable',
    ])
    expect(document.body.dataset.ready).toBe(undefined)
    fake.held('load_state')[0].resolve(defaultState)
    await flushPromises()
    expect(fake.names().slice(6)).toEqual(['take_pending_roll', 'perf_mode'])
    expect(document.body.dataset.ready).toBe('true')
  })

  it('hydrates the stores in order from the stored state, then starts the services', async () => {
    const state = { ...defaultState, recovered: [], threeD: true, unavailableShortcuts: ['seed-stealth'],
      lastCustom: { name: 'x', expression: '2d6', mode: 'normal' }, allowLinks: false }
    const { log } = await start({ answers: { load_state: state } })
    expect(log.map((e) => e[0])).toEqual([
      'favorites.hydrate', 'settings.hydrate', 'settings.hydrateLinks', 'builder.hydrateLastCustom',
      'dice.hydrate', 'appearance.hydrate', 'sounds.hydrate',
      'share.load', 'updates.launch', 'appearance.loadTrayImage',
    ])
    expect(log[0]).toEqual(['favorites.hydrate', state.favorites, ['seed-stealth']])
    expect(log[1]).toEqual(['settings.hydrate', 'Alt+Shift+D', { kind: 'registered', accelerator: 'Alt+Shift+D' }])
    expect(log[2]).toEqual(['settings.hydrateLinks', false])
    expect(log[3]).toEqual(['builder.hydrateLastCustom', state.lastCustom])
    expect(log[4]).toEqual(['dice.hydrate', true, false])
    expect(log[5]).toEqual(['appearance.hydrate', state.appearance])
    expect(log[6]).toEqual(['sounds.hydrate', state.sounds])
  })

  it('hydrates settings without a status when shortcut_status fails, and without unavailable ids when absent', async () => {
    const { unavailableShortcuts, ...state } = defaultState
    const { log } = await start({ answers: { load_state: state, shortcut_status: rejects('no') } })
    expect(log.find((e) => e[0] === 'settings.hydrate')).toEqual(['settings.hydrate', 'Alt+Shift+D', null])
    expect(log.find((e) => e[0] === 'favorites.hydrate')[2]).toEqual([])
  })

  it('a failed load keeps the defaults, says so for good, and still starts the services', async () => {
    const { log, wrapper } = await start({ answers: { load_state: rejects('cannot find the data folder') } })
    expect(log.map((e) => e[0])).toEqual(['dice.hydrate', 'share.load', 'updates.launch', 'appearance.loadTrayImage'])
    expect(log[0]).toEqual(['dice.hydrate', null, false])
    expect(wrapper.find('.status').text()).toBe(statusMessages.loadFailed)
  })

  it('reports set-aside files', async () => {
    const { wrapper } = await start({ answers: { load_state: { ...defaultState, recovered: ['settings.json'] } } })
    expect(wrapper.find('.status').text()).toBe(statusMessages.recovered)
  })

  it('in performance mode mutes the sounds, gives up the 3D dice and runs the report instead of the services', async () => {
    const { log } = await start({ answers: { perf_mode: true } })
    expect(log.map((e) => e[0]).slice(-3)).toEqual(['cues.mute', 'dice.markUnavailable', 'runPerfReport'])
    expect(log.some((e) => e[0] === 'share.load')).toBe(false)
    const [{ performRoll: roll, sendPerfReport }] = current.services.runPerfReport.mock.calls[0]
    expect(roll).toBe(performRoll)
    await sendPerfReport('[]')
    expect(current.fake.callsOf('perf_report').map((c) => c.args)).toEqual([{ report: '[]' }])
  })

  it('a failed perf_mode goes on with the normal start', async () => {
    const { log } = await start({ answers: { perf_mode: rejects('x') } })
    expect(log.some((e) => e[0] === 'share.load')).toBe(true)
  })

  it('works without any of the optional stores', async () => {
    const { wrapper, session } = await start({ stores: false })
    expect(wrapper.find('h1').text()).toBe('Dicewick')
    expect(wrapper.find('.quick-view').exists()).toBe(true)
    await performRoll({ name: '', expression: '1d20', mode: 'normal' }, fixed(4))
    await flushPromises()
    expect(wrapper.find('[aria-live]').text()).toBe('1d20: 4. 4.')
    expect(session.rollCount).toBe(1)
  })
})

describe('rolls handed over from outside', () => {
  const shortcutFavorite = { kind: 'favorite', id: 'seed-stealth', source: 'shortcut' }
  const linkFavorite = { kind: 'favorite', id: 'seed-stealth', source: 'link' }
  const linkRoll = { kind: 'roll', expression: '2d6+1' }
  const notUnderstood = { kind: 'not_understood' }

  // Watches the session's requests, as the quick view does.
  function requests(session) {
    const seen = []
    session.$subscribe(() => {
      if (session.favoriteRequest) seen.push(['favorite', session.favoriteRequest.id])
      if (session.rollRequest) seen.push(['roll', session.rollRequest.expression])
    }, { flush: 'sync' })
    return seen
  }

  async function handOver(answer, { allowLinks = true, before } = {}) {
    const c = await start({ answers: { load_state: { ...defaultState, allowLinks } } })
    if (before) before(c)
    const seen = requests(c.session)
    c.fake.answerOnce('take_pending_roll', answer)
    c.fake.emit('pending-roll', null)
    await flushPromises()
    await nextTick()
    return { ...c, seen }
  }

  it.each([
    ['a shortcut favourite, links on', shortcutFavorite, true, [['favorite', 'seed-stealth']]],
    ['a shortcut favourite, links off', shortcutFavorite, false, [['favorite', 'seed-stealth']]],
    ['a link favourite, links on', linkFavorite, true, [['favorite', 'seed-stealth']]],
    ['a link favourite, links off', linkFavorite, false, []],
    ['a link roll, links on', linkRoll, true, [['roll', '2d6+1']]],
    ['a link roll, links off', linkRoll, false, []],
    ['a favourite that no longer exists', { ...shortcutFavorite, id: 'gone' }, true, []],
    ['a favourite from an unknown source', { ...shortcutFavorite, source: 'mail' }, true, []],
    ['an unreadable answer', ['favorite'], true, []],
    ['a roll without an expression', { kind: 'roll', expression: 7 }, true, []],
  ])('%s', async (_, answer, allowLinks, expected) => {
    const { seen, session, wrapper } = await handOver(answer, { allowLinks })
    expect(seen).toEqual(expected)
    expect([session.favoriteRequest, session.rollRequest]).toEqual([null, null]) // cleared after one tick
    expect(wrapper.find('.status').text()).toBe('')
  })

  it.each([
    ['recording a shortcut', 'recordingShortcut'],
    ['the favourite form open', 'favoriteFormOpen'],
  ])('drops every request while %s, and does not queue it', async (_, flag) => {
    const { seen, session, fake } = await handOver(shortcutFavorite, {
      before: ({ session }) => {
        session[flag] = true
      },
    })
    session[flag] = false
    await flushPromises()
    expect(seen).toEqual([])
    expect(fake.callsOf('take_pending_roll')).toHaveLength(2)
  })

  it('switches from another view to the quick view, history cleared, and rolls there', async () => {
    const { seen, session } = await handOver(shortcutFavorite, {
      before: ({ session }) => {
        session.go('builder')
        session.go('settings')
      },
    })
    expect([session.view, session.history]).toEqual(['quick', []])
    expect(seen).toEqual([['favorite', 'seed-stealth']])
  })

  it('ignores pending-roll events until the load has finished, then picks the roll up once', async () => {
    const fake = useFakeBridge()
    fake.hold('load_state')
    const pinia = createPinia()
    setActivePinia(pinia)
    const wrapper = mount(App, { global: { plugins: [pinia], provide: { [shellServicesKey]: { stores: {}, views: {} } } } })
    current = { wrapper, fake }
    await flushPromises()
    expect(fake.emit('pending-roll', null)).toBe(1)
    await flushPromises()
    expect(fake.callsOf('take_pending_roll')).toHaveLength(0)
    fake.held('load_state')[0].resolve(defaultState)
    await flushPromises()
    expect(fake.callsOf('take_pending_roll')).toHaveLength(1)
  })

  it('shows a link it did not understand until the next roll, and again for a second one', async () => {
    const c = await handOver(notUnderstood)
    const status = () => c.wrapper.find('.status').text()
    expect(status()).toBe(statusMessages.linkNotUnderstood)
    const changes = []
    c.session.$subscribe(() => changes.push(c.session.linkNotUnderstood), { flush: 'sync' })
    c.fake.answerOnce('take_pending_roll', notUnderstood)
    c.fake.emit('pending-roll', null)
    await flushPromises()
    expect(changes).toEqual([false, true])
    await performRoll({ name: '', expression: '1d6', mode: 'normal' }, fixed(3))
    await nextTick()
    expect(status()).toBe('')
  })

  it('a link it did not understand is dropped silently while links are off', async () => {
    const { wrapper } = await handOver(notUnderstood, { allowLinks: false })
    expect(wrapper.find('.status').text()).toBe('')
  })

  it('the message goes when the popover hides', async () => {
    const c = await handOver(notUnderstood)
    c.fake.emit('popover-visibility', false)
    await nextTick()
    expect(c.wrapper.find('.status').text()).toBe('')
  })
})

describe('native events', () => {
  it('routes popover visibility in order', async () => {
    const c = await start()
    c.log.length = 0
    c.fake.emit('popover-visibility', false)
    expect(c.log.map((e) => e[0])).toEqual([
      'cues.setVisible', 'closePicker', 'appearance.clearPreviews', 'share.clearNotice', 'share.saveNameDraft', 'dice.unwatched',
    ])
    c.log.length = 0
    c.fake.emit('popover-visibility', true)
    expect(c.log.map((e) => e[0])).toEqual(['cues.setVisible', 'dice.catchUp', 'sounds.preload'])
    c.log.length = 0
    c.fake.emit('popover-visibility', 'yes')
    expect(c.log).toEqual([])
  })

  it.each([
    [['seed-stealth', 'fav-2'], ['seed-stealth', 'fav-2']],
    [[], []],
    [['ok', 3], ['kept']],
    ['seed-stealth', ['kept']],
    [null, ['kept']],
  ])('takes the unavailable shortcuts %j only when they are a list of texts', async (payload, expected) => {
    const c = await start()
    c.stores.favorites.unavailable = ['kept']
    c.fake.emit('favorite-shortcuts-unavailable', payload)
    expect(c.stores.favorites.unavailable).toEqual(expected)
  })

  it.each([
    ['settings', 'settings', ['quick']],
    ['diagnostics', 'diagnostics', ['quick']],
    ['quick', 'quick', []],
    ['nowhere', 'builder', ['quick']],
  ])('navigate to %s opens %s over a cleared history', async (target, view, history) => {
    const c = await start()
    c.session.go('builder')
    c.fake.emit('navigate', target)
    expect([c.session.view, c.session.history]).toEqual([view, history])
    if (target !== 'nowhere' && target !== 'quick') {
      c.session.back()
      expect(c.session.view).toBe('quick')
    }
  })

  it('ends all four subscriptions when torn down, and one that stands only afterwards at once', async () => {
    const fake = useFakeBridge()
    fake.hold('plugin:event|listen')
    const pinia = createPinia()
    setActivePinia(pinia)
    const wrapper = mount(App, { global: { plugins: [pinia], provide: { [shellServicesKey]: { stores: {}, views: {} } } } })
    await flushPromises()
    const [visibility, pending, navigate] = fake.held('plugin:event|listen')
    visibility.resolve()
    pending.resolve()
    await flushPromises()
    fake.held('plugin:event|listen')[1].resolve() // favorite-shortcuts-unavailable
    await flushPromises()
    wrapper.unmount()
    await flushPromises()
    navigate.resolve()
    await flushPromises()
    expect(fake.subscriptions()).toEqual([])
    expect(fake.names().filter((n) => n.startsWith('unlisten:')).sort()).toEqual([
      'unlisten:favorite-shortcuts-unavailable', 'unlisten:navigate', 'unlisten:pending-roll', 'unlisten:popover-visibility',
    ])
    fake.restore()
  })
})

describe('rolls, the live region and the status line', () => {
  it('tells the dice, then the sounds, then sharing, before rendering', async () => {
    const c = await start()
    c.log.length = 0
    c.stores.dice.rolled.mockImplementation((count) => {
      c.log.push(['dice.rolled', count])
      c.stores.dice.heldRoll = count
    })
    c.session.linkNotUnderstood = true
    await performRoll({ name: '', expression: '1d20', mode: 'normal' }, fixed(20))
    expect(c.session.linkNotUnderstood).toBe(false)
    expect(c.log.slice(0, 3)).toEqual([
      ['dice.rolled', 1],
      ['cues.rolled', 1, { held: true, natural: 'twenty', dice: 1 }],
      ['share.rolled', 1, c.session.last],
    ])
  })

  it('passes whether the dice can be seen', async () => {
    const c = await start()
    c.session.go('favorites')
    await performRoll({ name: '', expression: '5', mode: 'normal' }, fixed())
    expect(c.stores.dice.rolled).toHaveBeenLastCalledWith(1, false, { reducedMotion: false, diceInView: false })
  })

  it('announces a result only once it is revealed', async () => {
    const c = await start()
    const live = () => c.wrapper.find('[aria-live="polite"]').text()
    c.stores.dice.resultHidden = true
    await performRoll({ name: 'Fireball', expression: '8d6', mode: 'normal' }, fixed(1, 2, 3, 4, 5, 6, 1, 2))
    await flushPromises()
    expect(live()).toBe('')
    expect(c.log.some((e) => e[0] === 'cues.revealed')).toBe(false)
    c.stores.dice.resultHidden = false
    await flushPromises()
    expect(live()).toBe('Fireball: 24. 1, 2, 3, 4, 5, 6, 1, 2.')
    expect(c.log.filter((e) => e[0] === 'cues.revealed' || e[0] === 'share.revealed')).toEqual([
      ['cues.revealed', 1], ['share.revealed', 1],
    ])
  })

  it('empties the live region before a repeated message so it is read again', async () => {
    const c = await start()
    const texts = []
    const region = c.wrapper.find('[aria-live="polite"]').element
    const observer = new MutationObserver(() => texts.push(region.textContent))
    observer.observe(region, { childList: true, characterData: true, subtree: true })
    c.session.say('Copied.')
    await flushPromises()
    c.session.say('Copied.')
    await flushPromises()
    await new Promise((r) => setTimeout(r, 0))
    observer.disconnect()
    expect(texts.filter((t) => t === 'Copied.')).toHaveLength(2)
    expect(region.textContent).toBe('Copied.')
  })

  it('joins a save failure, the load message, a link message and a share notice in that order', async () => {
    const c = await start({ answers: { load_state: { ...defaultState, recovered: ['favorites.json'] } } })
    c.stores.sounds.saveFailed = true
    c.stores.share.notice = 'Discord is slowing us down.'
    c.session.linkNotUnderstood = true
    await nextTick()
    expect(c.wrapper.find('.status').text()).toBe(
      [statusMessages.saveFailed, statusMessages.recovered, statusMessages.linkNotUnderstood, 'Discord is slowing us down.'].join(' '),
    )
  })
})

describe('header, keyboard and audio', () => {
  it.each([
    ['quick', false, 'Dicewick', false, true],
    ['builder', false, 'Custom roll', true, true],
    ['builder', true, 'New favorite', true, true],
    ['favorites', false, 'Favorites', true, true],
    ['settings', false, 'Settings', true, false],
    ['licenses', false, 'Third-party licenses', true, true],
    ['diagnostics', false, 'Diagnostics', true, true],
  ])('%s (adding %s) is titled %s', async (view, adding, title, back, settingsButton) => {
    const c = await start()
    c.stores.builder.adding = adding
    if (view !== 'quick') c.session.go(view)
    await nextTick()
    expect(c.wrapper.find('h1').text()).toBe(title)
    expect(c.wrapper.find('[aria-label="Back"]').exists()).toBe(back)
    expect(c.wrapper.find('[aria-label="Settings"]').exists()).toBe(settingsButton)
  })

  it('header buttons go back, open settings and hide the popover', async () => {
    const c = await start()
    c.session.go('builder')
    await nextTick()
    await c.wrapper.find('[aria-label="Settings"]').trigger('click')
    expect(c.session.view).toBe('settings')
    await c.wrapper.find('[aria-label="Back"]').trigger('click')
    expect(c.session.view).toBe('builder')
    await c.wrapper.find('[aria-label="Close Dicewick"]').trigger('click')
    expect(c.fake.callsOf('hide_popover')).toHaveLength(1)
  })

  it('Escape hides the popover unless a component has used the key', async () => {
    const c = await start({ answers: { hide_popover: rejects('no window') } })
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    const used = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    used.preventDefault()
    document.body.dispatchEvent(used)
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await flushPromises()
    expect(c.fake.callsOf('hide_popover')).toHaveLength(1)
  })

  it('unlocks audio on a gesture only while dice sounds are on, and closes the player when torn down', async () => {
    const c = await start()
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    c.stores.sounds.switches = { dice: false, naturalTwenty: true, naturalOne: true }
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }))
    expect(c.player.unlock).toHaveBeenCalledTimes(1)
    c.wrapper.unmount()
    expect(c.player.close).toHaveBeenCalledTimes(1)
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    expect(c.player.unlock).toHaveBeenCalledTimes(1)
    c.wrapper = { unmount() {} }
  })

  it('parks the scene element, with a unique id, in the hidden parking slot', async () => {
    const c = await start()
    const slot = c.wrapper.find('.scene-parking')
    expect(slot.attributes('aria-hidden')).toBe('true')
    const scene = slot.element.querySelector('.scene-parking-place > .dice-scene')
    expect(scene.id).toMatch(/^dice-scene-[0-9a-f-]{36}$/)
  })

  it('sets the tray image property and removes it again', async () => {
    const c = await start()
    c.stores.appearance.trayImageCss = 'url("data:image/jpeg;base64,AAAA")'
    await nextTick()
    expect(document.documentElement.style.getPropertyValue('--tray-image')).toBe('url("data:image/jpeg;base64,AAAA")')
    c.stores.appearance.trayImageCss = null
    await nextTick()
    expect(document.documentElement.style.getPropertyValue('--tray-image')).toBe('')
  })
})

describe('with the page\'s own stores and views', () => {
  it('starts cleanly with whatever pieces exist', async () => {
    const errors = vi.spyOn(console, 'error')
    const fake = useFakeBridge()
    const pinia = createPinia()
    setActivePinia(pinia)
    const wrapper = mount(App, { attachTo: document.body, global: { plugins: [pinia] } })
    current = { wrapper, fake }
    await flushPromises()
    expect(fake.names()).toContain('perf_mode')
    expect(wrapper.find('h1').text()).toBe('Dicewick')
    await performRoll({ name: '', expression: '2d6+3', mode: 'normal' }, fixed(4, 3))
    await flushPromises()
    expect(errors).not.toHaveBeenCalled()
    errors.mockRestore()
  })
})
