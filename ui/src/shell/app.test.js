import { describe, it, expect, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import App from '../App.vue'
import { mountView, setUpView } from '../../tests/mountView.js'
import { rejects, defaultState } from '../../tests/fakeBridge.js'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useQuickViewStore } from '../stores/quickView.js'
import { useShortcutRecorderStore } from '../stores/shortcutRecorder.js'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useRollsStore } from '../stores/rolls.js'
import { useNavigationStore, viewNames } from '../stores/navigation.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useSettingsStore } from '../stores/settings.js'
import { useBuilderStore } from '../stores/builder.js'
import { useDiceStore } from '../stores/dice.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { useShareStore } from '../stores/share.js'
import { useUpdatesStore } from '../stores/updates.js'
import { useSoundsStore } from '../stores/sounds.js'
import { createRollSounds, soundPlayer } from '../sounds/index.js'
import { createRollSounds as realRollSounds } from '../sounds/cues.js'
import { performRoll } from '../roll/performRoll.js'
import { runPerfReport } from '../perf/perfRun.js'
import { closePicker } from '../picker/guard.js'
import { statusMessages } from './statusLine.js'
import { viewTable } from './viewTable.js'
import { prefetchViews } from './prefetchViews.js'
import { sendStartLoads } from './startLoads.js'

// The 3D library never finishes loading here, and the performance report is only recorded.
vi.mock('../dice/diceBox.js', () => ({ createDiceBox: () => new Promise(() => {}) }))
vi.mock('../perf/perfRun.js', () => ({ runPerfReport: vi.fn(async () => {}) }))
vi.mock('./prefetchViews.js', () => ({ prefetchViews: vi.fn() }))
// The roll sound cues are the real ones, wrapped so a test sees what the shell tells them.
vi.mock('../sounds/index.js', async (importOriginal) => {
  const real = await importOriginal()
  return { ...real, createRollSounds: vi.fn(real.createRollSounds) }
})
vi.mock('../picker/guard.js', async (importOriginal) => {
  const real = await importOriginal()
  return { ...real, closePicker: vi.fn(real.closePicker) }
})

const fixed = (...faces) => ({ face: () => faces.shift() })

// Wraps actions of a real store so the test sees each call in order; the action still runs.
// A name the store does not have fails the test, as it would break the page.
function record(log, store, names) {
  for (const name of names) {
    const action = store[name]
    if (typeof action !== 'function') throw new Error(`the ${store.$id} store has no action ${name}`)
    store[name] = (...args) => {
      log.push([`${store.$id}.${name}`, ...args])
      return action(...args)
    }
  }
}

const cueNames = ['rolled', 'thrown', 'landed', 'revealed', 'setVisible', 'mute']

// The shell's cues, each call logged as "cues.<name>" before the real cue runs.
function recordCues(log) {
  createRollSounds.mockImplementation((player, switches) => {
    const cues = realRollSounds(player, switches)
    for (const name of cueNames) {
      const cue = cues[name]
      cues[name] = (...args) => {
        log.push([`cues.${name}`, ...args])
        return cue(...args)
      }
    }
    return cues
  })
}

// 3D is off unless a test stores it on, so a roll's result shows at once.
const storedState = (extra = {}) => ({ ...defaultState, threeD: false, ...extra })

// sentEarly: the loads sent before the mount, as the page's entry does.
function setup({ answers = {}, hold = [], sentEarly = false } = {}) {
  const log = []
  const { fake, pinia } = setUpView({ answers: { load_state: storedState(), ...answers } })
  for (const name of hold) fake.hold(name)
  const stores = {
    announcer: useAnnouncerStore(),
    quickView: useQuickViewStore(),
    navigation: useNavigationStore(),
    rolls: useRollsStore(),
    requests: useRollRequestsStore(),
    recorder: useShortcutRecorderStore(),
    favorites: useFavoritesStore(),
    settings: useSettingsStore(),
    builder: useBuilderStore(),
    dice: useDiceStore(),
    appearance: useAppearanceStore(),
    share: useShareStore(),
    updates: useUpdatesStore(),
    sounds: useSoundsStore(),
  }
  record(log, stores.favorites, ['hydrate'])
  record(log, stores.settings, ['hydrate', 'hydrateLinks'])
  record(log, stores.builder, ['hydrateLastCustom'])
  record(log, stores.dice, ['hydrate', 'rolled', 'unwatched', 'catchUp', 'markUnavailable'])
  record(log, stores.appearance, ['hydrate', 'clearPreviews', 'loadTrayImage'])
  record(log, stores.share, ['load', 'rolled', 'revealed', 'clearNotice', 'saveNameDraft'])
  record(log, stores.updates, ['launch'])
  record(log, stores.sounds, ['hydrate', 'preload'])
  recordCues(log)
  for (const name of ['unlock', 'close']) vi.spyOn(soundPlayer, name).mockImplementation(() => log.push([`player.${name}`]))
  closePicker.mockClear()
  closePicker.mockImplementation(() => log.push(['closePicker']))
  runPerfReport.mockClear()
  runPerfReport.mockImplementation(async () => log.push(['runPerfReport']))
  prefetchViews.mockClear()
  prefetchViews.mockImplementation(() => log.push(['prefetchViews']))
  if (sentEarly) sendStartLoads()
  const wrapper = mountView(App, { pinia })
  return { fake, log, stores, wrapper, ...stores }
}

let current

const start = async (options) => {
  current = setup(options)
  await flushPromises()
  return current
}

describe('start sequence', () => {
  // The page's entry sends the first two before the mount; the shell takes them instead of its own.
  it.each([
    ['sent by the shell', false],
    ['sent by the entry before the mount', true],
  ])('sends its calls in the order the native half expects, the loads %s', async (_, sentEarly) => {
    current = setup({ hold: ['load_state'], sentEarly })
    const { fake } = current
    await flushPromises()
    expect(fake.names()).toEqual([
      'load_state', 'shortcut_status',
      'listen:popover-visibility', 'listen:pending-roll', 'listen:navigate',
      'listen:favorite-shortcuts-unavailable',
    ])
    expect(document.body.dataset.ready).toBe(undefined)
    fake.held('load_state')[0].resolve(storedState())
    await flushPromises()
    expect(fake.names().slice(6, 10)).toEqual(['take_pending_roll', 'perf_mode', 'discord_status', 'app_info'])
    expect(document.body.dataset.ready).toBe('true')
  })

  it('hydrates the stores in order from the stored state, then starts the services', async () => {
    const state = storedState({ threeD: true, unavailableShortcuts: ['seed-stealth'],
      lastCustom: { name: 'x', expression: '2d6', mode: 'normal' }, allowLinks: false,
      appearance: { diceColor: 'ruby', trayColor: 'wine', trayImage: true } })
    const { log, stores, fake } = await start({ answers: { load_state: state } })
    expect(log.map((e) => e[0])).toEqual([
      'favorites.hydrate', 'settings.hydrate', 'settings.hydrateLinks', 'builder.hydrateLastCustom',
      'dice.hydrate', 'appearance.hydrate', 'sounds.hydrate',
      'share.load', 'updates.launch', 'appearance.loadTrayImage', 'prefetchViews',
    ])
    expect(log[0]).toEqual(['favorites.hydrate', state.favorites, ['seed-stealth']])
    expect(log[1]).toEqual(['settings.hydrate', 'Alt+Shift+D', { kind: 'registered', accelerator: 'Alt+Shift+D' }])
    expect(log[2]).toEqual(['settings.hydrateLinks', false])
    expect(log[3]).toEqual(['builder.hydrateLastCustom', state.lastCustom])
    expect(log[4]).toEqual(['dice.hydrate', true, false])
    expect(log[5]).toEqual(['appearance.hydrate', state.appearance])
    expect(log[6]).toEqual(['sounds.hydrate', state.sounds])
    expect(stores.favorites.items.map((f) => f.id)).toEqual(['seed-longsword', 'seed-stealth', 'seed-fireball'])
    expect([stores.settings.allowLinks, stores.dice.preference, stores.appearance.diceColor]).toEqual([false, true, 'ruby'])
    expect(stores.dice.status).toBe('idle') // the 3D engine waits for the popover or a throw
    expect(fake.names()).toContain('load_tray_image')
  })

  it('hydrates settings without a status when shortcut_status fails, and without unavailable ids when absent', async () => {
    const { unavailableShortcuts, ...state } = storedState()
    const { log } = await start({ answers: { load_state: state, shortcut_status: rejects('no') } })
    expect(log.find((e) => e[0] === 'settings.hydrate')).toEqual(['settings.hydrate', 'Alt+Shift+D', null])
    expect(log.find((e) => e[0] === 'favorites.hydrate')[2]).toEqual([])
  })

  it('a failed load keeps the defaults, says so for good, and still starts the services', async () => {
    const { log, wrapper, stores } = await start({ answers: { load_state: rejects('cannot find the data folder') } })
    expect(log.map((e) => e[0])).toEqual(['dice.hydrate', 'share.load', 'updates.launch', 'appearance.loadTrayImage',
      'prefetchViews'])
    expect(log[0]).toEqual(['dice.hydrate', null, false])
    expect(stores.favorites.items).toEqual([])
    expect(wrapper.find('.status').text()).toBe(statusMessages.loadFailed)
  })

  it('reports set-aside files', async () => {
    const { wrapper } = await start({ answers: { load_state: storedState({ recovered: ['settings.json'] }) } })
    expect(wrapper.find('.status').text()).toBe(statusMessages.recovered)
  })

  it('in performance mode mutes the sounds, gives up the 3D dice and runs the report instead of the services', async () => {
    const { log, fake } = await start({ answers: { perf_mode: true } })
    expect(log.map((e) => e[0]).slice(-3)).toEqual(['cues.mute', 'dice.markUnavailable', 'runPerfReport'])
    expect(log.some((e) => ['share.load', 'updates.launch', 'appearance.loadTrayImage', 'prefetchViews'].includes(e[0])))
      .toBe(false)
    const [{ performRoll: roll, sendPerfReport }] = runPerfReport.mock.calls[0]
    expect(roll).toBe(performRoll)
    await sendPerfReport('[]')
    expect(fake.callsOf('perf_report').map((c) => c.args)).toEqual([{ report: '[]' }])
  })

  it('a failed perf_mode goes on with the normal start', async () => {
    const { log } = await start({ answers: { perf_mode: rejects('x') } })
    expect(log.map((e) => e[0]).slice(-4)).toEqual(['share.load', 'updates.launch', 'appearance.loadTrayImage',
      'prefetchViews'])
  })

  it('a performance run that fails goes on with the normal start', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    current = setup({ answers: { perf_mode: true } })
    runPerfReport.mockImplementation(async () => {
      throw new Error('no frames')
    })
    await flushPromises()
    expect(current.log.some((e) => e[0] === 'appearance.loadTrayImage')).toBe(true)
    errors.mockRestore()
  })

  it('starts cleanly with the page\'s own stores and views, and rolls', async () => {
    const errors = vi.spyOn(console, 'error')
    const { wrapper, rolls } = await start()
    expect(wrapper.find('h1').text()).toBe('Dicewick')
    expect(wrapper.find('.quick-view').exists()).toBe(true)
    await performRoll({ name: '', expression: '1d20', mode: 'normal' }, fixed(4))
    await flushPromises()
    expect(wrapper.find('[aria-live]').text()).toBe('1d20: 4. 4.')
    expect(rolls.rollCount).toBe(1)
    expect(errors).not.toHaveBeenCalled()
    errors.mockRestore()
  })
})

describe('views', () => {
  it('has an entry for every view name, and an empty panel for a view without a page', async () => {
    expect(Object.keys(viewTable).sort()).toEqual([...viewNames].sort())
    const c = await start()
    c.navigation.go('builder')
    await nextTick()
    expect(c.wrapper.find('.panel-content').element.children.length).toBeGreaterThan(0)
    const pageless = viewNames.find((name) => !viewTable[name].component)
    if (!pageless) return
    c.navigation.go(pageless)
    await nextTick()
    expect(c.wrapper.find('.panel-content').element.children).toHaveLength(0)
  })
})

describe('rolls handed over from outside', () => {
  const shortcutFavorite = { kind: 'favorite', id: 'seed-stealth', source: 'shortcut' }
  const linkFavorite = { kind: 'favorite', id: 'seed-stealth', source: 'link' }
  const linkRoll = { kind: 'roll', expression: '2d6+1' }
  const notUnderstood = { kind: 'not_understood' }

  // Watches the requests as they are set.
  function requestsSeen(requests) {
    const seen = []
    requests.$subscribe(() => {
      if (requests.favoriteRequest) seen.push(['favorite', requests.favoriteRequest.id])
      if (requests.rollRequest) seen.push(['roll', requests.rollRequest.expression])
    }, { flush: 'sync' })
    return seen
  }

  async function handOver(answer, { allowLinks = true, before } = {}) {
    const c = await start({ answers: { load_state: storedState({ allowLinks }) } })
    if (before) {
      before(c)
      await nextTick()
    }
    const seen = requestsSeen(c.requests)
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
    const { seen, requests, rolls, wrapper } = await handOver(answer, { allowLinks })
    expect(seen).toEqual(expected)
    expect([requests.favoriteRequest, requests.rollRequest]).toEqual([null, null]) // cleared after one tick
    expect(rolls.rollCount).toBe(expected.length) // the quick view rolled it
    expect(wrapper.find('.status').text()).toBe('')
  })

  it.each([
    ['recording a shortcut', 'recorder', 'recording'],
    ['the favourite form open', 'builder', 'favoriteFormOpen'],
  ])('drops every request while %s, and does not queue it', async (_, store, flag) => {
    const { seen, stores, rolls, fake } = await handOver(shortcutFavorite, {
      before: ({ stores }) => {
        stores[store][flag] = true
      },
    })
    stores[store][flag] = false
    await flushPromises()
    expect(seen).toEqual([])
    expect(rolls.rollCount).toBe(0)
    expect(fake.callsOf('take_pending_roll')).toHaveLength(2)
  })

  it('switches from another view to the quick view, history cleared, and rolls there', async () => {
    const { seen, rolls, navigation } = await handOver(shortcutFavorite, {
      before: ({ navigation }) => {
        navigation.go('builder')
        navigation.go('settings')
      },
    })
    expect([navigation.view, navigation.history]).toEqual(['quick', []])
    expect(seen).toEqual([['favorite', 'seed-stealth']])
    expect(rolls.last.action.name).toBe('Stealth')
  })

  it('ignores pending-roll events until the load has finished, then picks the roll up once', async () => {
    current = setup({ hold: ['load_state'] })
    const { fake } = current
    await flushPromises()
    expect(fake.emit('pending-roll', null)).toBe(1)
    await flushPromises()
    expect(fake.callsOf('take_pending_roll')).toHaveLength(0)
    fake.held('load_state')[0].resolve(storedState())
    await flushPromises()
    expect(fake.callsOf('take_pending_roll')).toHaveLength(1)
  })

  it('shows a link it did not understand until the next roll, and again for a second one', async () => {
    const c = await handOver(notUnderstood)
    const status = () => c.wrapper.find('.status').text()
    expect(status()).toBe(statusMessages.linkNotUnderstood)
    const changes = []
    c.requests.$subscribe(() => changes.push(c.requests.linkNotUnderstood), { flush: 'sync' })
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
      'cues.setVisible', 'closePicker', 'appearance.clearPreviews', 'share.clearNotice', 'share.saveNameDraft',
      'dice.unwatched',
    ])
    expect(c.log[0]).toEqual(['cues.setVisible', false])
    c.log.length = 0
    c.fake.emit('popover-visibility', true)
    expect(c.log.map((e) => e[0])).toEqual(['cues.setVisible', 'dice.catchUp', 'sounds.preload'])
    c.log.length = 0
    c.fake.emit('popover-visibility', 'yes')
    expect(c.log).toEqual([])
  })

  it('lets go of the focused control when the popover hides, so the next opening tabs from the start', async () => {
    const c = await start()
    const control = c.wrapper.find('[aria-label="Roll d20"]').element
    control.focus()
    expect(document.activeElement).toBe(control)
    c.fake.emit('popover-visibility', false)
    expect(document.activeElement).toBe(document.body)
  })

  it('starts the 3D engine when the popover is first shown with 3D on, not before', async () => {
    const c = await start({ answers: { load_state: storedState({ threeD: true }) } })
    c.fake.emit('popover-visibility', false)
    await flushPromises()
    expect(c.stores.dice.status).toBe('idle')
    c.fake.emit('popover-visibility', true)
    expect(c.stores.dice.status).toBe('loading')
  })

  it('leaves no timer, interval or animation frame of its own once hidden after rolls', async () => {
    const c = await start({ answers: { load_state: storedState({ threeD: true }) } })
    vi.useFakeTimers({
      toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame'],
    })
    try {
      c.fake.emit('popover-visibility', true)
      await performRoll({ name: '', expression: '2d6', mode: 'normal' }, fixed(3, 4))
      await performRoll({ name: '', expression: '1d20', mode: 'normal' }, fixed(20))
      await nextTick()
      expect(c.stores.dice.resultHidden).toBe(true)
      expect(vi.getTimerCount()).toBeGreaterThan(0)
      c.fake.emit('popover-visibility', false)
      await nextTick()
      expect(vi.getTimerCount()).toBe(0)
    } finally {
      vi.useRealTimers()
    }
  })

  it('leaves the 3D engine alone on a show while 3D is off', async () => {
    const c = await start({ answers: { load_state: storedState({ threeD: false }) } })
    c.fake.emit('popover-visibility', true)
    await flushPromises()
    expect(c.stores.dice.status).toBe('idle')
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
    c.navigation.go('builder')
    c.fake.emit('navigate', target)
    expect([c.navigation.view, c.navigation.history]).toEqual([view, history])
    if (target !== 'nowhere' && target !== 'quick') {
      c.navigation.back()
      expect(c.navigation.view).toBe('quick')
    }
  })

  it('the tray menu\'s Diagnostics shows the diagnostics panel with a fresh record', async () => {
    const c = await start({
      answers: {
        get_diagnostics: {
          platform: 'linux', appVersion: '1.0.1', tray: null, monitor: null, workArea: null, scale: null,
          requested: [414, 480], placement: null, monitors: [], shortcut: { kind: 'registered', accelerator: 'Alt+Shift+D' },
          lastLink: { reason: 'bad_encoding', length: 22 },
        },
      },
    })
    c.fake.emit('navigate', 'diagnostics')
    await flushPromises()
    expect(c.wrapper.get('h1').text()).toBe('Diagnostics')
    expect(c.fake.callsOf('get_diagnostics')).toHaveLength(1)
    expect(c.wrapper.get('.diagnostics').text()).toContain('bad_encoding · 22 bytes')
  })

  it('ends all four subscriptions when torn down, and one that stands only afterwards at once', async () => {
    const { fake, wrapper } = setup({ hold: ['plugin:event|listen'] })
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
  it('tells the dice, then the sounds, then sharing, before rendering, and clears a link message', async () => {
    const c = await start()
    c.log.length = 0
    c.requests.reportLinkNotUnderstood()
    await performRoll({ name: '', expression: '1d20', mode: 'normal' }, fixed(20))
    expect(c.requests.linkNotUnderstood).toBe(false)
    expect(c.log.slice(0, 3)).toEqual([
      ['dice.rolled', 1, true, { reducedMotion: false, diceInView: true }],
      ['cues.rolled', 1, { held: false, natural: 'twenty', dice: 1 }],
      ['share.rolled', 1, c.rolls.last],
    ])
    await nextTick()
    expect(c.log.filter((e) => e[0].endsWith('.revealed'))).toEqual([['cues.revealed', 1], ['share.revealed', 1]])
  })

  it('tells the sounds of a held 3D roll and of a roll without dice', async () => {
    const c = await start({ answers: { load_state: storedState({ threeD: true }) } })
    await performRoll({ name: '', expression: '2d6', mode: 'normal' }, fixed(1, 1))
    await performRoll({ name: '', expression: '5', mode: 'normal' }, fixed())
    expect(c.log.filter((e) => e[0] === 'cues.rolled')).toEqual([
      ['cues.rolled', 1, { held: true, natural: null, dice: 2 }],
      ['cues.rolled', 2, { held: false, natural: null, dice: 0 }],
    ])
  })

  it('passes whether the dice can be seen', async () => {
    const c = await start()
    c.navigation.go('favorites')
    await performRoll({ name: '', expression: '5', mode: 'normal' }, fixed())
    expect(c.log.filter((e) => e[0] === 'dice.rolled').at(-1)).toEqual(['dice.rolled', 1, false, { reducedMotion: false, diceInView: false }])
  })

  it('announces a result held back by the 3D throw only once it is revealed', async () => {
    const c = await start({ answers: { load_state: storedState({ threeD: true }) } })
    const live = () => c.wrapper.find('[aria-live="polite"]').text()
    await performRoll({ name: 'Fireball', expression: '8d6', mode: 'normal' }, fixed(1, 2, 3, 4, 5, 6, 1, 2))
    await flushPromises()
    expect(c.stores.dice.resultHidden).toBe(true)
    expect(live()).toBe('')
    expect(c.log.some((e) => e[0] === 'share.revealed')).toBe(false)
    c.stores.dice.settled(1)
    await flushPromises()
    expect(live()).toBe('Fireball: 24. 1, 2, 3, 4, 5, 6, 1, 2.')
    expect(c.log.filter((e) => e[0] === 'share.revealed')).toEqual([['share.revealed', 1]])
  })

  it('empties the live region before a repeated message so it is read again', async () => {
    const c = await start()
    const texts = []
    const region = c.wrapper.find('[aria-live="polite"]').element
    const observer = new MutationObserver(() => texts.push(region.textContent))
    observer.observe(region, { childList: true, characterData: true, subtree: true })
    c.announcer.say('Copied.')
    await flushPromises()
    c.announcer.say('Copied.')
    await flushPromises()
    await new Promise((r) => setTimeout(r, 0))
    observer.disconnect()
    expect(texts.filter((t) => t === 'Copied.')).toHaveLength(2)
    expect(region.textContent).toBe('Copied.')
  })

  it.each([
    ['favorites'], ['settings'], ['dice'], ['appearance'], ['sounds'],
  ])('says so while a save of the %s store failed', async (id) => {
    const c = await start()
    c.stores[id].saveFailed = true
    await nextTick()
    expect(c.wrapper.find('.status').text()).toBe(statusMessages.saveFailed)
  })

  it('joins a save failure, the load message, a link message and a share notice in that order', async () => {
    const c = await start({ answers: { load_state: storedState({ recovered: ['favorites.json'] }) } })
    c.stores.appearance.saveFailed = true
    c.stores.share.notice = 'Discord is slowing us down.'
    c.requests.reportLinkNotUnderstood()
    await nextTick()
    expect(c.wrapper.find('.status').text()).toBe(
      [statusMessages.saveFailed, statusMessages.recovered, statusMessages.linkNotUnderstood, 'Discord is slowing us down.'].join(' '),
    )
  })
})

describe('header, keyboard and the 3D scene', () => {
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
    if (view !== 'quick') c.navigation.go(view)
    await nextTick()
    expect(c.wrapper.find('h1').text()).toBe(title)
    expect(c.wrapper.find('[aria-label="Back"]').exists()).toBe(back)
    expect(c.wrapper.find('.popover-header .die-art').exists()).toBe(!back)
    expect(c.wrapper.find('[aria-label="Settings"]').exists()).toBe(settingsButton)
  })

  it('header buttons go back, open settings and hide the popover', async () => {
    const c = await start()
    c.navigation.go('builder')
    await nextTick()
    await c.wrapper.find('[aria-label="Settings"]').trigger('click')
    expect(c.navigation.view).toBe('settings')
    await c.wrapper.find('[aria-label="Back"]').trigger('click')
    expect(c.navigation.view).toBe('builder')
    await c.wrapper.find('[aria-label="Close Dicewick"]').trigger('click')
    expect(c.fake.callsOf('hide_popover')).toHaveLength(1)
  })

  it('Escape hides the popover unless a component has used the key', async () => {
    const c = await start({ answers: { hide_popover: rejects('no window') } })
    const hiding = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    document.body.dispatchEvent(hiding)
    // Taken as used, so that the web view does not hand it on to the hidden window.
    expect(hiding.defaultPrevented).toBe(true)
    const used = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    used.preventDefault()
    document.body.dispatchEvent(used)
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await flushPromises()
    expect(c.fake.callsOf('hide_popover')).toHaveLength(1)
  })

  it('unlocks audio on a gesture only while dice sounds are on, and closes the player when torn down', async () => {
    const c = await start()
    c.log.length = 0
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }))
    c.stores.sounds.switches.dice = false
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    expect(c.log.map((e) => e[0])).toEqual(['player.unlock', 'player.unlock'])
    c.wrapper.unmount()
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    c.stores.sounds.switches.dice = true
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    expect(c.log.map((e) => e[0])).toEqual(['player.unlock', 'player.unlock', 'player.close'])
    c.fake.restore()
    current = null
  })

  it('lets the dice catch up when the document is shown again', async () => {
    const c = await start()
    c.log.length = 0
    document.dispatchEvent(new Event('visibilitychange'))
    expect(c.log.map((e) => e[0])).toEqual(document.visibilityState === 'visible' ? ['dice.catchUp'] : [])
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
    c.stores.appearance.trayImageUrl = 'data:image/jpeg;base64,AAAA'
    await nextTick()
    expect(document.documentElement.style.getPropertyValue('--tray-image')).toBe('url("data:image/jpeg;base64,AAAA")')
    c.stores.appearance.trayImageUrl = null
    await nextTick()
    expect(document.documentElement.style.getPropertyValue('--tray-image')).toBe('')
  })
})
