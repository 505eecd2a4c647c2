// Sharing rolls to Discord: whether a webhook link is stored and sharing is on, the post of each
// revealed roll, and the notices and messages made from the native half's answers.
import { defineStore } from 'pinia'
import { nextTick, ref } from 'vue'
import {
  answerOf,
  discordStatus,
  removeDiscordWebhook,
  saveDiscordName,
  saveDiscordWebhook,
  sendDiscordTest,
  setSharing,
  shareRoll,
} from '../bridge/index.js'

export const webhookHost = 'discord.com'

export const shareTexts = Object.freeze({
  postFailed: "Couldn't post to Discord.",
  gone: 'Discord no longer accepts this webhook. Share is off.',
  dropped: 'Rolling too fast for Discord. Some rolls were not posted.',
  slowedDown: 'Discord asked Dicewick to slow down. Some rolls were not posted.',
  invalidLink: `Use a Discord webhook link: https://${webhookHost}/api/webhooks/…`,
  saveFailed: "Couldn't save the webhook.",
  saved: 'Webhook saved. Turn on Share beside Last roll to post your rolls.',
  removeFailed: "Couldn't remove the webhook.",
  removed: 'Webhook removed.',
  nameTooLong: 'Use 32 characters or fewer.',
  nameFailed: "Couldn't save the name.",
})

// What a test post's answer says under the sharing form; any other answer counts as "failed".
export const testMessages = Object.freeze({
  sent: 'Test sent. Check the channel.',
  failed: "Couldn't post to Discord.",
  too_soon: 'Try again in a moment.',
  gone: 'Discord no longer accepts this webhook. Save a new one, or remove it.',
  no_webhook: 'Save a webhook first.',
})

// The notice of each answer to a shared roll; undefined leaves the notice as it is.
const postNotices = {
  posted: '',
  off: undefined,
  gone: shareTexts.gone,
  dropped: shareTexts.dropped,
  slowed_down: shareTexts.slowedDown,
}

// The roll as the native half re-checks it: the name as given, the expression as typed and
// every die's value in result order, dropped dice included.
export function rolledDiceOf(result) {
  const action = result.action || {}
  return {
    label: typeof action.name === 'string' ? action.name : '',
    expression: typeof action.expression === 'string' ? action.expression : '',
    mode: result.mode,
    values: result.dice.map((die) => die.value),
  }
}

export const useShareStore = defineStore('share', () => {
  const saved = ref(false)
  const on = ref(false)
  const name = ref('')
  const nameDraft = ref('')
  const notice = ref('')
  const message = ref('')
  const messageKind = ref('information')
  const testing = ref(false)

  // The roll waiting for its reveal: { roll, dice } or null. A newer roll replaces it.
  let pending = null
  let saying = 0

  async function load() {
    try {
      const status = await discordStatus()
      if (!status || typeof status !== 'object') throw new Error('unreadable status')
      saved.value = status.saved === true
      on.value = status.sharing === true
      name.value = typeof status.name === 'string' ? status.name : ''
      nameDraft.value = name.value
    } catch {
      saved.value = false
      on.value = false
    }
  }

  async function setOn(wanted) {
    const answer = await answerOf(() => setSharing(wanted === true), false)
    on.value = answer === true
    if (on.value) notice.value = ''
  }

  // The decision to share is taken at the roll, with `on` as it is then.
  function rolled(roll, result) {
    pending = on.value && result ? { roll, dice: rolledDiceOf(result) } : null
  }

  function revealed(roll) {
    if (!pending || pending.roll !== roll) return undefined
    const { dice } = pending
    pending = null
    return post(dice)
  }

  async function post(dice) {
    const answer = await answerOf(() => shareRoll(dice), 'failed')
    if (answer === 'off' || answer === 'gone') on.value = false
    const text = Object.hasOwn(postNotices, answer) ? postNotices[answer] : shareTexts.postFailed
    if (text !== undefined) notice.value = text
  }

  function clearNotice() {
    notice.value = ''
  }

  function clearMessage() {
    message.value = ''
  }

  // Emptied first and set after the next render, so that the same message is read out again.
  async function say(text, kind) {
    const turn = ++saying
    message.value = ''
    await nextTick()
    if (turn !== saying) return
    message.value = text
    messageKind.value = kind === 'failure' ? 'failure' : 'information'
  }

  async function saveWebhook(link) {
    try {
      await saveDiscordWebhook(link)
    } catch (error) {
      if (error === 'invalid') {
        await say(shareTexts.invalidLink, 'failure')
        return false
      }
      // Any other failure has switched sharing off on the native side: show the true state.
      await Promise.all([say(shareTexts.saveFailed, 'failure'), load()])
      return false
    }
    on.value = false
    saved.value = true
    await say(shareTexts.saved, 'information')
    return true
  }

  async function removeWebhook() {
    try {
      await removeDiscordWebhook()
    } catch {
      await Promise.all([say(shareTexts.removeFailed, 'failure'), load()])
      return
    }
    saved.value = false
    on.value = false
    await say(shareTexts.removed, 'information')
  }

  async function sendTest() {
    if (testing.value) return
    testing.value = true
    const answer = await answerOf(sendDiscordTest, 'failed')
    testing.value = false
    if (answer === 'gone') on.value = false
    const known = Object.hasOwn(testMessages, answer)
    await say(known ? testMessages[answer] : testMessages.failed, answer === 'sent' ? 'information' : 'failure')
  }

  async function saveName(text) {
    let answer
    try {
      answer = await saveDiscordName(text)
      if (typeof answer !== 'string') throw new Error('unreadable name')
    } catch (error) {
      await say(error === 'invalid' ? shareTexts.nameTooLong : shareTexts.nameFailed, 'failure')
      return false
    }
    name.value = answer
    // Text typed while the save was under way stays in the field.
    if (nameDraft.value === text) nameDraft.value = answer
    return true
  }

  function setNameDraft(text) {
    nameDraft.value = text
  }

  function saveNameDraft() {
    if (nameDraft.value === name.value) return Promise.resolve(true)
    return saveName(nameDraft.value)
  }

  return {
    saved,
    on,
    name,
    nameDraft,
    notice,
    message,
    messageKind,
    testing,
    load,
    setOn,
    rolled,
    revealed,
    post,
    clearNotice,
    clearMessage,
    say,
    saveWebhook,
    removeWebhook,
    sendTest,
    saveName,
    setNameDraft,
    saveNameDraft,
  }
})
