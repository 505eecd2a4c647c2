import { describe, it, expect, beforeEach, afterEach } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick, watch } from 'vue'
import { useShareStore, rolledDiceOf, shareTexts, testMessages } from './share.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'
import { rollExpression } from '../dice/notation.js'
import { fixedFaces } from '../../tests/mountView.js'

const roll = (expression, faces, { name = '', mode = 'normal' } = {}) => {
  const outcome = rollExpression({ name, expression, mode }, fixedFaces(...faces))
  if (!outcome.ok) throw new Error(`${expression} did not roll`)
  return outcome.result
}

let fake
let share
beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  share = useShareStore()
})
afterEach(() => fake.restore())

async function sharingOn() {
  fake.answer('set_sharing', ({ on }) => on)
  await share.setOn(true)
  expect(share.on).toBe(true)
}

describe('the roll as it is shared', () => {
  it('keeps the name untrimmed, the expression as typed and every die, dropped ones too', () => {
    const result = roll('4d6dl1 + 2', [3, 1, 6, 5], { name: ' Stats ' })
    expect(rolledDiceOf(result)).toEqual({ label: ' Stats ', expression: '4d6dl1 + 2', mode: 'normal', values: [3, 1, 6, 5] })
  })

  it('sends both d20s of an advantage roll and an empty label for an unnamed roll', () => {
    const result = roll('1d20+5', [4, 17], { mode: 'advantage' })
    expect(rolledDiceOf(result)).toEqual({ label: '', expression: '1d20+5', mode: 'advantage', values: [4, 17] })
  })
})

describe('share load', () => {
  it.each([
    ['a stored link with sharing on', { saved: true, sharing: true, name: 'Ana' }, { saved: true, on: true, name: 'Ana' }],
    ['nothing stored', { saved: false, sharing: false, name: '' }, { saved: false, on: false, name: '' }],
    ['truthy values that are not true', { saved: 1, sharing: 'yes', name: 7 }, { saved: false, on: false, name: '' }],
  ])('reads %s', async (_, status, expected) => {
    fake.answer('discord_status', status)
    share.setNameDraft('typed')
    await share.load()
    expect({ saved: share.saved, on: share.on, name: share.name }).toEqual(expected)
    expect(share.nameDraft).toBe(expected.name)
  })

  it.each([
    ['a failed call', rejects('boom')],
    ['an unreadable answer', null],
  ])('after %s shows no link and sharing off, keeping the name', async (_, answer) => {
    fake.answer('discord_status', { saved: true, sharing: true, name: 'Ana' })
    await share.load()
    fake.answer('discord_status', answer)
    await share.load()
    expect(share.saved).toBe(false)
    expect(share.on).toBe(false)
    expect(share.name).toBe('Ana')
    expect(share.nameDraft).toBe('Ana')
  })
})

describe('share switch', () => {
  it.each([
    ['the native half switches on', true, true],
    ['no usable link', false, false],
    ['a failed call', rejects('boom'), false],
    ['an answer that is not true', 'true', false],
  ])('%s: on becomes %s', async (_, answer, expected) => {
    fake.answer('set_sharing', answer)
    await share.setOn(true)
    expect(fake.callsOf('set_sharing').map((c) => c.args)).toEqual([{ on: true }])
    expect(share.on).toBe(expected)
  })

  it('empties the notice only when sharing ends on', async () => {
    share.notice = shareTexts.dropped
    fake.answer('set_sharing', false)
    await share.setOn(true)
    expect(share.notice).toBe(shareTexts.dropped)
    fake.answer('set_sharing', true)
    await share.setOn(true)
    expect(share.notice).toBe('')
  })
})

describe('sharing a roll at its reveal', () => {
  it('posts a roll made while on when it is revealed, once', async () => {
    await sharingOn()
    const result = roll('2d6', [2, 5], { name: 'Hit' })
    share.rolled(1, result)
    expect(fake.callsOf('share_roll')).toEqual([])
    fake.answer('share_roll', 'posted')
    await share.revealed(1)
    await share.revealed(1)
    expect(fake.callsOf('share_roll').map((c) => c.args)).toEqual([
      { roll: { label: 'Hit', expression: '2d6', mode: 'normal', values: [2, 5] } },
    ])
  })

  it('does not post a roll made while off, even when switched on before its reveal', async () => {
    share.rolled(1, roll('1d20', [7]))
    await sharingOn()
    await share.revealed(1)
    expect(fake.callsOf('share_roll')).toEqual([])
  })

  it('still sends a roll made while on when switched off before its reveal, and the answer "off" stands', async () => {
    await sharingOn()
    share.rolled(1, roll('1d20', [7]))
    fake.answer('set_sharing', false)
    await share.setOn(false)
    fake.answer('share_roll', 'off')
    await share.revealed(1)
    expect(fake.callsOf('share_roll')).toHaveLength(1)
    expect(share.on).toBe(false)
  })

  it('drops a roll that a newer roll replaced before its reveal', async () => {
    await sharingOn()
    share.rolled(1, roll('1d20', [3]))
    share.rolled(2, roll('1d20', [19]))
    await share.revealed(1)
    expect(fake.callsOf('share_roll')).toEqual([])
    await share.revealed(2)
    expect(fake.callsOf('share_roll').map((c) => c.args.roll.values)).toEqual([[19]])
  })

  it('forgets the pending roll when a roll without a result or while off follows', async () => {
    await sharingOn()
    share.rolled(1, roll('1d20', [3]))
    share.rolled(2, null)
    await share.revealed(1)
    await share.revealed(2)
    expect(fake.callsOf('share_roll')).toEqual([])
  })
})

describe('answers to a shared roll', () => {
  const earlier = 'an earlier notice'
  it.each([
    ['posted', 'posted', true, ''],
    ['off', 'off', false, earlier],
    ['gone', 'gone', false, shareTexts.gone],
    ['dropped', 'dropped', true, shareTexts.dropped],
    ['slowed_down', 'slowed_down', true, shareTexts.slowedDown],
    ['failed', 'failed', true, shareTexts.postFailed],
    ['an unknown word', 'exploded', true, shareTexts.postFailed],
    ['a failed call', rejects('boom'), true, shareTexts.postFailed],
  ])('%s', async (_, answer, staysOn, notice) => {
    await sharingOn()
    share.notice = earlier
    fake.answer('share_roll', answer)
    await share.post({ label: '', expression: '1d20', mode: 'normal', values: [12] })
    expect(share.on).toBe(staysOn)
    expect(share.notice).toBe(notice)
  })

  it('lets each of several outstanding posts set the notice as its answer arrives', async () => {
    await sharingOn()
    fake.hold('share_roll')
    const first = share.post({ label: '', expression: '1d4', mode: 'normal', values: [1] })
    const second = share.post({ label: '', expression: '1d4', mode: 'normal', values: [2] })
    const [a, b] = fake.held('share_roll')
    b.resolve('dropped')
    await second
    expect(share.notice).toBe(shareTexts.dropped)
    a.resolve('posted')
    await first
    expect(share.notice).toBe('')
  })

  it('empties the notice on clearNotice', () => {
    share.notice = shareTexts.gone
    share.clearNotice()
    expect(share.notice).toBe('')
  })
})

describe('the sharing form', () => {
  it('saves a link: sharing off, link saved, the next step said', async () => {
    share.on = true
    expect(await share.saveWebhook('https://discord.com/api/webhooks/1/abc')).toBe(true)
    expect(fake.callsOf('save_discord_webhook')[0].args).toEqual({ link: 'https://discord.com/api/webhooks/1/abc' })
    expect({ saved: share.saved, on: share.on }).toEqual({ saved: true, on: false })
    expect({ message: share.message, kind: share.messageKind }).toEqual({ message: shareTexts.saved, kind: 'information' })
  })

  it('refuses an invalid link and leaves the state', async () => {
    share.on = true
    fake.answer('save_discord_webhook', rejects('invalid'))
    expect(await share.saveWebhook('nope')).toBe(false)
    expect(fake.names()).toEqual(['save_discord_webhook'])
    expect({ saved: share.saved, on: share.on }).toEqual({ saved: false, on: true })
    expect({ message: share.message, kind: share.messageKind }).toEqual({
      message: 'Use a Discord webhook link: https://discord.com/api/webhooks/…',
      kind: 'failure',
    })
  })

  it.each(['store_failed', 'The command channel is not reachable: Failed to fetch'])('after a failed save ("%s") says so and shows the true state again', async (failure) => {
    Object.assign(share, { saved: true, on: true })
    fake.answer('save_discord_webhook', rejects(failure))
    fake.answer('discord_status', { saved: true, sharing: false, name: '' })
    expect(await share.saveWebhook('https://discord.com/api/webhooks/1/abc')).toBe(false)
    expect(fake.names()).toEqual(['save_discord_webhook', 'discord_status'])
    expect({ saved: share.saved, on: share.on }).toEqual({ saved: true, on: false })
    expect({ message: share.message, kind: share.messageKind }).toEqual({ message: "Couldn't save the webhook.", kind: 'failure' })
  })

  it('removes the link', async () => {
    Object.assign(share, { saved: true, on: true })
    await share.removeWebhook()
    expect({ saved: share.saved, on: share.on, message: share.message }).toEqual({ saved: false, on: false, message: 'Webhook removed.' })
  })

  it('after a failed removal says so and shows the true state again', async () => {
    Object.assign(share, { saved: true, on: true })
    fake.answer('remove_discord_webhook', rejects('store_failed'))
    fake.answer('discord_status', { saved: true, sharing: false, name: '' })
    await share.removeWebhook()
    expect(fake.names()).toEqual(['remove_discord_webhook', 'discord_status'])
    expect({ saved: share.saved, on: share.on }).toEqual({ saved: true, on: false })
    expect({ message: share.message, kind: share.messageKind }).toEqual({ message: "Couldn't remove the webhook.", kind: 'failure' })
  })

  it.each([
    ['sent', 'sent', testMessages.sent, 'information', true],
    ['failed', 'failed', "Couldn't post to Discord.", 'failure', true],
    ['too_soon', 'too_soon', 'Try again in a moment.', 'failure', true],
    ['gone', 'gone', 'Discord no longer accepts this webhook. Save a new one, or remove it.', 'failure', false],
    ['no_webhook', 'no_webhook', 'Save a webhook first.', 'failure', true],
    ['an unknown word', 'maybe', "Couldn't post to Discord.", 'failure', true],
    ['a failed call', rejects('boom'), "Couldn't post to Discord.", 'failure', true],
  ])('a test answered %s', async (_, answer, text, kind, staysOn) => {
    share.on = true
    fake.answer('send_discord_test', answer)
    await share.sendTest()
    expect({ message: share.message, kind: share.messageKind, on: share.on, testing: share.testing }).toEqual({
      message: text,
      kind,
      on: staysOn,
      testing: false,
    })
  })

  it('marks a test as running and sends no second one meanwhile', async () => {
    fake.hold('send_discord_test')
    const running = share.sendTest()
    expect(share.testing).toBe(true)
    await share.sendTest()
    expect(fake.callsOf('send_discord_test')).toHaveLength(1)
    fake.held('send_discord_test')[0].resolve('sent')
    await running
    expect(share.testing).toBe(false)
  })
})

describe('the display name', () => {
  it('takes the cleaned name that the native half stored', async () => {
    fake.answer('save_discord_name', 'Ana')
    share.setNameDraft('  Ana  ')
    await share.saveNameDraft()
    expect(fake.callsOf('save_discord_name')[0].args).toEqual({ name: '  Ana  ' })
    expect({ name: share.name, draft: share.nameDraft }).toEqual({ name: 'Ana', draft: 'Ana' })
  })

  it('saves nothing when the draft equals the stored name', async () => {
    share.name = 'Ana'
    share.setNameDraft('Ana')
    await share.saveNameDraft()
    expect(fake.callsOf('save_discord_name')).toEqual([])
  })

  it.each([
    ['invalid', 'Use 32 characters or fewer.'],
    ['store_failed', "Couldn't save the name."],
  ])('on "%s" keeps both texts and tries the draft again next time', async (failure, text) => {
    share.name = 'Ana'
    share.setNameDraft('x'.repeat(40))
    fake.answer('save_discord_name', rejects(failure))
    await share.saveNameDraft()
    expect({ name: share.name, draft: share.nameDraft }).toEqual({ name: 'Ana', draft: 'x'.repeat(40) })
    expect({ message: share.message, kind: share.messageKind }).toEqual({ message: text, kind: 'failure' })
    fake.answer('save_discord_name', (args) => args.name.slice(0, 32))
    await share.saveNameDraft()
    expect(fake.callsOf('save_discord_name')).toHaveLength(2)
    expect(share.name).toBe('x'.repeat(32))
  })

  it('keeps text typed while a save was under way', async () => {
    fake.hold('save_discord_name')
    share.setNameDraft('Ana ')
    const saving = share.saveNameDraft()
    share.setNameDraft('Ana B')
    fake.held('save_discord_name')[0].resolve('Ana')
    await saving
    expect({ name: share.name, draft: share.nameDraft }).toEqual({ name: 'Ana', draft: 'Ana B' })
  })
})

describe('messages for the screen reader', () => {
  it('empties the message and sets it again after the next render, so a repeat is read again', async () => {
    fake.answer('send_discord_test', 'too_soon')
    await share.sendTest()
    expect(share.message).toBe('Try again in a moment.')
    const seen = []
    watch(() => share.message, (text) => seen.push(text), { flush: 'sync' })
    await share.sendTest()
    expect(seen).toEqual(['', 'Try again in a moment.'])
  })

  it('lets only the latest of two quick messages stand', async () => {
    const first = share.say('one', 'information')
    const second = share.say('two', 'failure')
    expect(share.message).toBe('')
    await Promise.all([first, second])
    await nextTick()
    expect({ message: share.message, kind: share.messageKind }).toEqual({ message: 'two', kind: 'failure' })
  })
})
