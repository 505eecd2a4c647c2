// Checking for, installing and restarting into an update: a small state machine that never
// starts network work while a roll is in progress and announces its progress to screen readers.
import { defineStore } from 'pinia'
import { nextTick, ref, watch } from 'vue'
import { answerOf, getAppInfo, checkForUpdate, installUpdate, restartForUpdate, updateCheckDue } from '../bridge/index.js'
import { websiteUrl } from '../links/openers.js'
import { useRollsStore } from './rolls.js'

export const updateTexts = Object.freeze({
  checkFailed: "Couldn't check for updates. Try again later.",
  installing: 'Installing…',
  restartNeeded: 'Update installed. Quit and reopen Dicewick to finish.',
  installFailed: `Couldn't install the update. Download it from ${websiteUrl.replace(/\/$/, '')}.`,
  upToDate: 'Up to date',
})

export const availableText = (version) => `${version} available`

// Resolves once no roll is in progress, however often one starts again before that.
export async function waitForRolls(rolls) {
  while (rolls.rolling) {
    await new Promise((resolve) => {
      const stop = watch(
        () => rolls.rolling,
        (rolling) => {
          if (rolling) return
          stop()
          resolve()
        },
        { flush: 'sync' },
      )
    })
  }
}

export const useUpdatesStore = defineStore('updates', () => {
  const rolls = useRollsStore()
  const state = ref('idle')
  const version = ref(null)
  const supported = ref(false)
  const announcement = ref('')

  // The one check under way: { userInitiated } or null.
  let inFlight = null

  // Emptied first and set after the next render, so that a repeated text is announced again.
  async function announce(text) {
    announcement.value = ''
    await nextTick()
    announcement.value = text
  }

  function clearAnnouncement() {
    announcement.value = ''
  }

  async function launch() {
    const info = await answerOf(getAppInfo, null)
    supported.value = !!info && info.updatesSupported === true
    if (supported.value) await check(false)
  }

  async function check(userInitiated) {
    if (state.value === 'installing' || state.value === 'restart_needed') return
    const user = userInitiated === true
    if (inFlight) {
      // A user's check joins the one under way, whose outcome is then shown and announced.
      if (user && !inFlight.userInitiated) {
        inFlight.userInitiated = true
        state.value = 'checking'
        announcement.value = ''
      }
      return
    }
    const flight = { userInitiated: user }
    inFlight = flight
    if (user) {
      state.value = 'checking'
      announcement.value = ''
    }
    try {
      await waitForRolls(rolls)
      if (!flight.userInitiated) {
        const due = await answerOf(updateCheckDue, false)
        if (due !== true && !flight.userInitiated) return
      }
      const answer = await answerOf(checkForUpdate, { kind: 'failed' })
      await apply(answer, flight.userInitiated)
    } finally {
      inFlight = null
    }
  }

  // An answer that is not one of the four kinds, or an offer without a version, counts as failed.
  async function apply(answer, userInitiated) {
    const kind = answer && typeof answer === 'object' ? answer.kind : undefined
    if (kind === 'available' && typeof answer.version === 'string') {
      state.value = 'available'
      version.value = answer.version
      if (userInitiated) await announce(availableText(answer.version))
    } else if (kind === 'up_to_date') {
      state.value = 'up_to_date'
      version.value = null
      if (userInitiated) await announce(updateTexts.upToDate)
    } else if (kind === 'not_supported') {
      supported.value = false
      state.value = 'idle'
    } else if (userInitiated) {
      state.value = 'failed'
      version.value = null
      await announce(updateTexts.checkFailed)
    }
  }

  async function install() {
    if (state.value !== 'available') return
    state.value = 'installing'
    announce(updateTexts.installing)
    await waitForRolls(rolls)
    const answer = await answerOf(installUpdate, 'failed')
    if (answer === 'installed') {
      await waitForRolls(rolls)
      try {
        await restartForUpdate()
        return
      } catch {
        state.value = 'restart_needed'
        await announce(updateTexts.restartNeeded)
      }
      return
    }
    state.value = 'install_failed'
    version.value = null
    await announce(updateTexts.installFailed)
  }

  return { state, version, supported, announcement, clearAnnouncement, launch, check, install, apply, announce }
})
