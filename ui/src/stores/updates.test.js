import { describe, it, expect, beforeEach, afterEach } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { watch } from 'vue'
import { useUpdatesStore, updateTexts, waitForRolls } from './updates.js'
import { useRollsStore } from './rolls.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

const flush = async () => {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0))
}

let fake
let updates
let rolls
beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  updates = useUpdatesStore()
  rolls = useRollsStore()
})
afterEach(() => fake.restore())

const snapshot = () => ({ state: updates.state, version: updates.version, announcement: updates.announcement })

describe('launch', () => {
  it('checks in the background when due and offers what it found without announcing it', async () => {
    fake.answer('update_check_due', true)
    fake.answer('check_for_update', { kind: 'available', version: '1.0.2' })
    await updates.launch()
    expect(fake.names()).toEqual(['app_info', 'update_check_due', 'check_for_update'])
    expect(updates.supported).toBe(true)
    expect(snapshot()).toEqual({ state: 'available', version: '1.0.2', announcement: '' })
  })

  it('leaves the state idle and asks nothing more when no check is due', async () => {
    fake.answer('update_check_due', false)
    await updates.launch()
    expect(fake.names()).toEqual(['app_info', 'update_check_due'])
    expect(updates.state).toBe('idle')
  })

  it.each([
    ['a build that cannot update', { updatesSupported: false }],
    ['a truthy value that is not true', { updatesSupported: 'yes' }],
    ['a failed call', rejects('boom')],
  ])('after %s is not supported and checks nothing', async (_, info) => {
    fake.answer('app_info', info)
    await updates.launch()
    expect(fake.names()).toEqual(['app_info'])
    expect(updates.supported).toBe(false)
  })

  it.each([
    ['a failed update_check_due', rejects('boom')],
    ['an answer that is not true', 'true'],
  ])('treats %s as not due', async (_, due) => {
    fake.answer('update_check_due', due)
    await updates.launch()
    expect(fake.callsOf('check_for_update')).toEqual([])
  })

  it.each([
    ['up to date', { kind: 'up_to_date' }, 'up_to_date'],
    ['failed', { kind: 'failed' }, 'idle'],
    ['a failed call', rejects('boom'), 'idle'],
  ])('a background check answered %s moves silently', async (_, answer, state) => {
    fake.answer('update_check_due', true)
    fake.answer('check_for_update', answer)
    await updates.launch()
    expect(snapshot()).toEqual({ state, version: null, announcement: '' })
  })

  it('waits while a roll is in progress before asking whether a check is due', async () => {
    rolls.rollStarted()
    const launching = updates.launch()
    await flush()
    expect(fake.names()).toEqual(['app_info'])
    rolls.rollEnded()
    await launching
    expect(fake.names()).toEqual(['app_info', 'update_check_due'])
  })
})

describe('a check the user asked for', () => {
  it.each([
    ['available', { kind: 'available', version: '1.0.2' }, { state: 'available', version: '1.0.2', announcement: '1.0.2 available' }],
    ['up to date', { kind: 'up_to_date' }, { state: 'up_to_date', version: null, announcement: 'Up to date' }],
    ['failed', { kind: 'failed' }, { state: 'failed', version: null, announcement: updateTexts.checkFailed }],
    ['a failed call', rejects('boom'), { state: 'failed', version: null, announcement: updateTexts.checkFailed }],
    ['an unknown kind', { kind: 'later' }, { state: 'failed', version: null, announcement: updateTexts.checkFailed }],
    ['an offer without a version', { kind: 'available' }, { state: 'failed', version: null, announcement: updateTexts.checkFailed }],
  ])('answered %s', async (_, answer, expected) => {
    fake.answer('check_for_update', answer)
    await updates.check(true)
    expect(fake.names()).toEqual(['check_for_update'])
    expect(snapshot()).toEqual(expected)
  })

  it('shows "checking" at once and empties the last announcement', async () => {
    updates.announcement = 'Up to date'
    fake.hold('check_for_update')
    const checking = updates.check(true)
    expect(snapshot()).toEqual({ state: 'checking', version: null, announcement: '' })
    await flush()
    fake.held('check_for_update')[0].resolve({ kind: 'up_to_date' })
    await checking
    expect(updates.state).toBe('up_to_date')
  })

  it('goes back to idle and unsupported on "not_supported"', async () => {
    updates.supported = true
    fake.answer('check_for_update', { kind: 'not_supported' })
    await updates.check(true)
    expect({ state: updates.state, supported: updates.supported }).toEqual({ state: 'idle', supported: false })
  })

  it('replaces an offered version when the next check finds none', async () => {
    fake.answer('check_for_update', { kind: 'available', version: '1.0.2' })
    await updates.check(true)
    fake.answer('check_for_update', { kind: 'up_to_date' })
    await updates.check(true)
    expect(snapshot()).toEqual({ state: 'up_to_date', version: null, announcement: 'Up to date' })
  })

  it('joins a background check waiting for update_check_due: one check, its outcome announced', async () => {
    fake.hold('update_check_due')
    fake.answer('check_for_update', { kind: 'up_to_date' })
    const launching = updates.launch()
    await flush()
    expect(fake.held('update_check_due')).toHaveLength(1)
    await updates.check(true)
    expect(updates.state).toBe('checking')
    // Not due: the user's click still makes the check run.
    fake.held('update_check_due')[0].resolve(false)
    await launching
    expect(fake.callsOf('check_for_update')).toHaveLength(1)
    expect(fake.callsOf('update_check_due')).toHaveLength(1)
    expect(snapshot()).toEqual({ state: 'up_to_date', version: null, announcement: 'Up to date' })
  })

  it('joins a background check already asking the server, and announces its failure', async () => {
    fake.answer('update_check_due', true)
    fake.hold('check_for_update')
    const launching = updates.launch()
    await flush()
    await updates.check(true)
    fake.held('check_for_update')[0].resolve({ kind: 'failed' })
    await launching
    expect(fake.callsOf('check_for_update')).toHaveLength(1)
    expect(snapshot()).toEqual({ state: 'failed', version: null, announcement: updateTexts.checkFailed })
  })

  it('a second user check while one runs sends nothing more', async () => {
    fake.hold('check_for_update')
    const first = updates.check(true)
    await updates.check(true)
    await updates.check(false)
    await flush()
    fake.held('check_for_update')[0].resolve({ kind: 'up_to_date' })
    await first
    expect(fake.callsOf('check_for_update')).toHaveLength(1)
    fake.answer('check_for_update', { kind: 'up_to_date' })
    await updates.check(true)
    expect(fake.callsOf('check_for_update')).toHaveLength(2)
  })

  it('skips update_check_due and waits for every roll that starts before the wait ends', async () => {
    rolls.rollStarted()
    const checking = updates.check(true)
    await flush()
    rolls.rollEnded()
    rolls.rollStarted()
    await flush()
    expect(fake.names()).toEqual([])
    rolls.rollEnded()
    await checking
    expect(fake.names()).toEqual(['check_for_update'])
  })

  it.each(['installing', 'restart_needed'])('does nothing while %s', async (state) => {
    updates.state = state
    await updates.check(true)
    expect(fake.names()).toEqual([])
    expect(updates.state).toBe(state)
  })
})

describe('install', () => {
  async function offered() {
    fake.answer('check_for_update', { kind: 'available', version: '1.0.2' })
    await updates.check(true)
    fake.clearCalls()
  }

  it.each(['idle', 'checking', 'up_to_date', 'failed', 'install_failed', 'restart_needed'])(
    'does nothing in state %s',
    async (state) => {
      updates.state = state
      await updates.install()
      expect(fake.names()).toEqual([])
      expect(updates.state).toBe(state)
    },
  )

  it('installs, then restarts into the update', async () => {
    await offered()
    fake.answer('install_update', 'installed')
    fake.answer('restart_for_update', null)
    await updates.install()
    expect(fake.names()).toEqual(['install_update', 'restart_for_update'])
    expect(updates.state).toBe('installing')
    expect(updates.announcement).toBe('Installing…')
  })

  it('asks for a restart by hand when the program could not restart itself', async () => {
    await offered()
    fake.answer('install_update', 'installed')
    await updates.install()
    expect(snapshot()).toEqual({ state: 'restart_needed', version: '1.0.2', announcement: updateTexts.restartNeeded })
  })

  it.each([
    ['failed', 'failed'],
    ['an unknown word', 'maybe'],
    ['a failed call', rejects('boom')],
  ])('after %s shows the install failure and offers nothing', async (_, answer) => {
    await offered()
    fake.answer('install_update', answer)
    await updates.install()
    expect(fake.names()).toEqual(['install_update'])
    expect(snapshot()).toEqual({ state: 'install_failed', version: null, announcement: updateTexts.installFailed })
    expect(updates.announcement).toBe("Couldn't install the update. Download it from https://dicewick.app.")
  })

  it('announces "Installing…" at once and waits for the roll in progress', async () => {
    await offered()
    rolls.rollStarted()
    const installing = updates.install()
    expect(updates.state).toBe('installing')
    await flush()
    expect(updates.announcement).toBe('Installing…')
    expect(fake.names()).toEqual([])
    rolls.rollEnded()
    await installing
    expect(fake.names()).toEqual(['install_update'])
  })

  it('waits for a roll begun during the installation before restarting', async () => {
    await offered()
    fake.hold('install_update')
    const installing = updates.install()
    await flush()
    rolls.rollStarted()
    fake.held('install_update')[0].resolve('installed')
    await flush()
    expect(fake.names()).toEqual(['install_update'])
    rolls.rollEnded()
    await installing
    expect(fake.names()).toEqual(['install_update', 'restart_for_update'])
  })

  it('refuses a check while installing', async () => {
    await offered()
    fake.hold('install_update')
    const installing = updates.install()
    await updates.check(true)
    expect(fake.callsOf('check_for_update')).toEqual([])
    fake.held('install_update')[0].resolve('failed')
    await installing
  })
})

describe('announcements', () => {
  it('empties the text and sets it again after the next render, so a repeat is announced again', async () => {
    await updates.announce('Up to date')
    const seen = []
    watch(() => updates.announcement, (text) => seen.push(text), { flush: 'sync' })
    await updates.announce('Up to date')
    expect(seen).toEqual(['', 'Up to date'])
  })

  it('announces a repeated user check again', async () => {
    fake.answer('check_for_update', { kind: 'up_to_date' })
    await updates.check(true)
    const seen = []
    watch(() => updates.announcement, (text) => seen.push(text), { flush: 'sync' })
    await updates.check(true)
    expect(seen).toEqual(['', 'Up to date'])
  })
})

describe('waiting for rolls', () => {
  it('returns at once when nothing rolls', async () => {
    let done = false
    waitForRolls(rolls).then(() => (done = true))
    await Promise.resolve()
    await Promise.resolve()
    expect(done).toBe(true)
  })
})
