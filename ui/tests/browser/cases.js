// Browser cases: the built page in Chromium under the program's security policy, against the fake bridge.
import { defaultState } from '../fakeBridge.js'
import { rollViewCases } from './rollViewCases.js'
import { shareCases } from './shareCases.js'
import { favoritesCases } from './favoritesCases.js'
import { settingsCases } from './settingsCases.js'
import { equal, until } from './checks.js'

const names = (page) => page.evaluate(() => window.__fake.names())
const text = (page, selector) => page.locator(selector).first().textContent()

export const cases = [
  {
    name: 'the shell loads and shows under the security policy',
    async run(page, { headers }) {
      const policy = headers['content-security-policy'] || ''
      if (!policy.includes("script-src 'self'")) throw new Error(`no policy header: ${policy}`)
      await page.locator('main.popover').waitFor()
      equal(await text(page, 'h1'), 'Dicewick', 'title')
      equal(await page.getAttribute('html', 'data-platform'), 'linux', 'platform mark')
      equal((await text(page, '.status')).trim(), '', 'status line')
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor)
      equal(background, 'rgb(36, 30, 25)', 'page background from the stylesheet')
      await until(async () => (await names(page)).includes('perf_mode'), 'the start sequence')
    },
  },
  {
    name: 'the start sequence reaches the native half in order',
    async run(page) {
      await until(async () => (await names(page)).includes('perf_mode'), 'the start sequence')
      const calls = await names(page)
      equal(calls.slice(0, 2), ['load_state', 'shortcut_status'], 'first calls')
      equal(
        calls.filter((n) => n.startsWith('listen:')),
        ['listen:popover-visibility', 'listen:pending-roll', 'listen:navigate', 'listen:favorite-shortcuts-unavailable'],
        'subscriptions',
      )
      const take = calls.indexOf('take_pending_roll')
      if (take < 0 || take > calls.indexOf('perf_mode')) throw new Error(`pending roll after perf mode: ${calls}`)
    },
  },
  {
    name: 'the page asks for its height and caps itself at the answer',
    async run(page) {
      // Only the newest request's answer counts, and the page may ask again as its content
      // settles: the cap is compared with whichever request is the newest at that moment.
      const args = await until(
        () =>
          page.evaluate(() => {
            const newest = window.__fake.callsOf('set_popover_size').at(-1)
            return newest && document.querySelector('main').style.maxHeight === `${newest.args.height}px` ? newest.args : null
          }),
        'the height cap at the newest answer',
      )
      if (args.width !== 414 || !(args.height > 0 && args.height <= 800)) {
        throw new Error(`odd size request ${JSON.stringify(args)}`)
      }
    },
  },
  {
    name: 'a failed load is reported in the status line',
    answers: { load_state: { $reject: 'cannot find the data folder' } },
    async run(page) {
      await until(async () => (await text(page, '.status')) === "Couldn't load saved data.", 'the load message')
    },
  },
  {
    name: 'navigate opens a view and Back returns to the quick view',
    async run(page) {
      await until(async () => (await names(page)).includes('listen:navigate'), 'the navigate subscription')
      await page.evaluate(() => window.__fake.emit('navigate', 'settings'))
      await until(async () => (await text(page, 'h1')) === 'Settings', 'the settings title')
      await page.click('button[aria-label="Back"]')
      await until(async () => (await text(page, 'h1')) === 'Dicewick', 'the quick view title')
    },
  },
  {
    name: 'Escape hides the popover through the channel',
    async run(page) {
      await page.locator('main.popover').waitFor()
      await page.keyboard.press('Escape')
      await until(
        () => page.evaluate(() => window.__fake.callsOf('hide_popover').length === 1),
        'hide_popover',
      )
    },
  },
  {
    name: 'an unusable link handed over is shown in the status line',
    answers: { load_state: { ...defaultState }, take_pending_roll: { kind: 'not_understood' } },
    async run(page) {
      await until(
        async () => (await text(page, '.status')) === 'Dicewick did not understand that link.',
        'the link message',
      )
    },
  },
  {
    name: 'the policy is in force: an inline script is refused',
    expectViolations: true,
    async run(page) {
      await page.locator('main.popover').waitFor()
      const ran = await page.evaluate(() => {
        window.__inlineRan = false
        const s = document.createElement('script')
        s.textContent = 'window.__inlineRan = true'
        document.body.appendChild(s)
        return window.__inlineRan
      })
      if (ran) throw new Error('an inline script ran')
      await until(() => page.evaluate(() => window.__cspViolations.length > 0), 'a policy violation report')
    },
  },
  {
    name: 'content taller than 800 pixels: the popover stops at 800 and the panel scrolls',
    async run(page) {
      await page.locator('main.popover').waitFor()
      await page.evaluate(() => {
        const tall = document.createElement('div')
        tall.style.height = '1200px'
        document.querySelector('.panel-content').appendChild(tall)
      })
      await until(
        () => page.evaluate(() => window.__fake.callsOf('set_popover_size').some((c) => c.args.height === 800)),
        'a request for 800 pixels',
      )
      await until(
        () => page.evaluate(() => document.querySelector('main').offsetHeight === 800),
        'the popover at 800 pixels',
      )
      const scrolls = await page.evaluate(() => {
        const panel = document.querySelector('.panel')
        return panel.scrollHeight > panel.clientHeight && getComputedStyle(panel).overflowY === 'auto'
      })
      if (!scrolls) throw new Error('the panel does not scroll')
      const heights = await page.evaluate(() => window.__fake.callsOf('set_popover_size').map((c) => c.args.height))
      if (heights.some((h) => h > 800)) throw new Error(`asked for more than 800: ${heights}`)
    },
  },
  {
    name: 'several status messages share one line, cut with an ellipsis',
    skipIn: { webkit: "MiniBrowser's window is never narrower than 447 pixels, and the line is cut at 300" },
    answers: { load_state: { $reject: 'cannot find the data folder' }, take_pending_roll: { kind: 'not_understood' } },
    async run(page) {
      const expected = "Couldn't load saved data. Dicewick did not understand that link."
      await until(async () => (await text(page, '.status')) === expected, 'both messages')
      await page.setViewportSize({ width: 300, height: 480 })
      const look = await page.evaluate(() => {
        const status = document.querySelector('.status')
        const style = getComputedStyle(status)
        return { height: status.offsetHeight, overflow: style.textOverflow, wrap: style.whiteSpace, cut: status.scrollWidth > status.clientWidth }
      })
      equal(look, { height: 13, overflow: 'ellipsis', wrap: 'nowrap', cut: true }, 'status line look')
    },
  },
  ...rollViewCases,
  ...shareCases,
  ...favoritesCases,
  ...settingsCases,
]
