// A stand-in for the native half, shared by unit tests and browser tests.
// It records every call in order, answers from a script per command and emits native events
// through the page's dispatcher exactly as the native side does.
//
//   const fake = useFakeBridge()                 // unit tests: installs itself as the transport
//   fake.answer('load_state', state)              // every later call answers `state`
//   fake.answer('hide_popover', rejects('no window'))
//   fake.answer('set_popover_size', ({ width, height }) => ({ width, height }))
//   fake.answerOnce('take_pending_roll', { kind: 'roll', expression: '2d6' })
//   fake.hold('load_state'); ...; fake.held('load_state')[0].resolve(state)
//   fake.emit('pending-roll', null)
//   fake.names()  // ['load_state', 'shortcut_status', 'listen:popover-visibility', ...]
import { setTransport, resetTransport } from '../src/bridge/transport.js'

const REJECT = Symbol('reject')

export function rejects(text) {
  return { [REJECT]: String(text) }
}

export const defaultState = Object.freeze({
  shortcut: 'Alt+Shift+D',
  favorites: [
    { id: 'seed-longsword', name: 'Longsword', expression: '1d20+5', mode: 'normal', damage: '1d8+3', critical: '2d8+3' },
    { id: 'seed-stealth', name: 'Stealth', expression: '1d20+7', mode: 'normal' },
    { id: 'seed-fireball', name: 'Fireball', expression: '8d6', mode: 'normal' },
  ],
  recovered: [],
  threeD: null,
  unavailableShortcuts: [],
  appearance: { diceColor: 'copper', trayColor: 'dark-felt', trayImage: false },
  sounds: { dice: true, naturalTwenty: true, naturalOne: true, customNaturalTwenty: false, customNaturalOne: false },
  allowLinks: true,
  lastCustom: null,
})

const FRAMEWORK = new Set([
  'plugin:app|version',
  'plugin:clipboard|write_text',
  'plugin:event|listen',
  'plugin:event|unlisten',
  'plugin:opener|open_url',
])

function clone(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value))
}

function defaultAnswers() {
  return {
    quit_app: null,
    app_info: { version: '1.0.1', distribution: 'direct-windows', environment: 'production', updater: 'production', updatesSupported: true },
    load_state: () => clone(defaultState),
    save_shortcut: null,
    save_three_d: null,
    save_favorites: () => [],
    save_appearance: null,
    save_sounds: null,
    save_allow_links: null,
    save_last_custom: null,
    save_tray_image: null,
    load_tray_image: () => new Uint8Array(0),
    remove_tray_image: null,
    save_sound: null,
    load_sound: () => new Uint8Array(0),
    remove_sound: null,
    set_popover_size: (args) => ({ width: args.width, height: args.height }),
    hide_popover: null,
    set_picker_open: null,
    set_shortcut: (args) => ({ kind: 'registered', accelerator: args.accelerator }),
    shortcut_status: { kind: 'registered', accelerator: 'Alt+Shift+D' },
    check_favorite_shortcut: (args) => ({ kind: 'registered', accelerator: args.accelerator }),
    take_pending_roll: null,
    update_check_due: false,
    check_for_update: { kind: 'up_to_date' },
    install_update: 'failed',
    restart_for_update: rejects('no_update_installed'),
    discord_status: { saved: false, sharing: false, name: '' },
    save_discord_webhook: null,
    remove_discord_webhook: null,
    set_sharing: false,
    save_discord_name: (args) => String(args.name).trim(),
    send_discord_test: 'no_webhook',
    share_roll: 'off',
    get_diagnostics: rejects('diagnostics are not scripted in this test'),
    perf_mode: false,
    perf_report: null,
    'plugin:app|version': '1.0.1',
    'plugin:clipboard|write_text': null,
    'plugin:opener|open_url': null,
  }
}

function dispatcher() {
  const scope = typeof window !== 'undefined' ? window : globalThis
  return scope.__dicewickDispatch
}

export function createFakeBridge({ answers = {} } = {}) {
  const script = { ...defaultAnswers(), ...answers }
  const once = new Map()
  const holding = new Set()
  const heldCalls = []
  const subscriptions = []
  let nextEventId = 1
  const calls = []

  function settle(answer, args, entry) {
    let value = answer
    if (typeof value === 'function') {
      try {
        value = value(args, entry)
      } catch (error) {
        return Promise.reject(typeof error === 'string' ? error : String(error && error.message ? error.message : error))
      }
    }
    return Promise.resolve(value).then((resolved) => {
      if (resolved && typeof resolved === 'object' && REJECT in resolved) throw resolved[REJECT]
      return resolved
    })
  }

  function framework(name, args) {
    if (name === 'plugin:event|listen') {
      const id = nextEventId++
      subscriptions.push({ event: args.event, target: args.target ?? null, handler: args.handler, id, active: true })
      return id
    }
    if (name === 'plugin:event|unlisten') {
      for (const s of subscriptions) {
        if (s.event === args.event && s.id === args.eventId) s.active = false
      }
      return null
    }
    return undefined
  }

  function invoke(name, payload, options = {}) {
    const bytes = payload instanceof Uint8Array || payload instanceof ArrayBuffer
    const args = bytes ? payload : clone(payload ?? {})
    const entry = { name, args, headers: { ...(options.headers || {}) } }
    calls.push(entry)

    if (name.startsWith('plugin:') && !FRAMEWORK.has(name)) {
      return Promise.reject(`Command ${name} not allowed`)
    }

    let answer
    const queued = once.get(name)
    if (queued && queued.length) {
      answer = queued.shift()
    } else if (holding.has(name)) {
      return new Promise((resolve, reject) => {
        heldCalls.push({
          name,
          args,
          settled: false,
          resolve(value) {
            this.settled = true
            resolve(name === 'plugin:event|listen' || name === 'plugin:event|unlisten' ? framework(name, args) : value)
          },
          reject(text) {
            this.settled = true
            reject(String(text))
          },
        })
      })
    } else if (name in script) {
      answer = script[name]
    } else if (name === 'plugin:event|listen' || name === 'plugin:event|unlisten') {
      return Promise.resolve(framework(name, args))
    } else {
      return Promise.reject(`Command ${name} not found`)
    }
    const result = settle(answer, args, entry)
    if (name === 'plugin:event|listen' || name === 'plugin:event|unlisten') {
      // A scripted rejection makes the subscription fail; otherwise it stands.
      return result.then(() => framework(name, args))
    }
    return result
  }

  return {
    transport: { invoke },
    calls,
    names() {
      return calls.map((c) => {
        if (c.name === 'plugin:event|listen') return `listen:${c.args.event}`
        if (c.name === 'plugin:event|unlisten') return `unlisten:${c.args.event}`
        return c.name
      })
    },
    callsOf(name) {
      return calls.filter((c) => c.name === name)
    },
    answer(name, answer) {
      script[name] = answer
      holding.delete(name)
    },
    answerOnce(name, answer) {
      if (!once.has(name)) once.set(name, [])
      once.get(name).push(answer)
    },
    hold(name) {
      holding.add(name)
    },
    held(name) {
      return heldCalls.filter((h) => !h.settled && (name === undefined || h.name === name))
    },
    subscriptions(event) {
      return subscriptions.filter((s) => s.active && (event === undefined || s.event === event))
    },
    emit(event, payload) {
      const dispatch = dispatcher()
      let reached = 0
      for (const s of subscriptions.slice()) {
        if (!s.active || s.event !== event) continue
        if (typeof dispatch !== 'function') throw new Error('The page has not defined its event dispatcher')
        dispatch(s.handler, { event, id: s.id, payload: clone(payload) })
        reached++
      }
      return reached
    },
    clearCalls() {
      calls.length = 0
    },
  }
}

// Unit tests: create a fake and make it the bridge's transport; restore() puts the channel back.
export function useFakeBridge(options) {
  const fake = createFakeBridge(options)
  setTransport(fake.transport)
  fake.restore = () => resetTransport()
  return fake
}
