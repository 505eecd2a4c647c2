// Browser cases of the Share switch beside the last roll, in the built page against the fake bridge.
import { defaultState } from '../fakeBridge.js'
import { equal, until } from './checks.js'

const flat = { ...defaultState, threeD: false }
const ready = (page) => page.locator('body[data-ready="true"]').waitFor()
const shareSwitch = '[role="switch"][aria-label="Share rolls to Discord"]'
const checked = (page) => page.getAttribute(shareSwitch, 'aria-checked')
const sharedRolls = (page) => page.evaluate(() => window.__fake.callsOf('share_roll').map((c) => c.args.roll))
const status = async (page) => (await page.locator('.status').textContent()).trim()

export const shareCases = [
  {
    name: 'the Share switch posts revealed rolls while on and goes off when Discord drops the webhook',
    answers: {
      load_state: flat,
      discord_status: { saved: true, sharing: false, name: 'Ana' },
      set_sharing: true,
      share_roll: 'posted',
    },
    async run(page) {
      await ready(page)
      await page.locator(shareSwitch).waitFor()
      equal(await checked(page), 'false', 'off at start')
      equal((await page.locator(shareSwitch).textContent()).trim(), '○ Share', 'switch text when off')
      equal(await page.getAttribute(shareSwitch, 'title'), 'Post rolls to Discord', 'tooltip when off')

      await page.click('button[aria-label="Roll d20"]')
      await page.locator('.die-chip').first().waitFor()
      equal(await sharedRolls(page), [], 'a roll made while off is not shared')

      await page.click(shareSwitch)
      await until(async () => (await checked(page)) === 'true', 'sharing on')
      equal(await page.getAttribute(shareSwitch, 'title'), 'Rolls are posted to Discord', 'tooltip when on')
      await page.click('button[aria-label="Roll d20"]')
      const [shared] = await until(async () => {
        const rolls = await sharedRolls(page)
        return rolls.length ? rolls : null
      }, 'the shared roll')
      const shown = Number((await page.locator('.die-chip').first().getAttribute('aria-label')).split(',')[0])
      equal(shared, { label: '', expression: '1d20', mode: 'normal', values: [shown] }, 'the shared roll')

      await page.evaluate(() => window.__fake.answer('share_roll', 'gone'))
      await page.click('button[aria-label="Roll d20"]')
      await until(async () => (await checked(page)) === 'false', 'sharing switched off')
      equal(await status(page), 'Discord no longer accepts this webhook. Share is off.', 'the notice')
      equal((await sharedRolls(page)).length, 2, 'shared rolls')
    },
  },
  {
    name: 'no Share switch while no webhook link is stored',
    answers: { load_state: flat, discord_status: { saved: false, sharing: false, name: '' } },
    async run(page) {
      await ready(page)
      await until(async () => (await page.evaluate(() => window.__fake.names())).includes('discord_status'), 'the status')
      await page.click('button[aria-label="Roll d20"]')
      await page.locator('.die-chip').first().waitFor()
      equal(await page.locator(shareSwitch).count(), 0, 'switches')
    },
  },
]
