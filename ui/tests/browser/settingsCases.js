// Browser cases of the settings panel: the Tab order, the accessible names as the browser's
// accessibility tree reports them, and the colour row's keys.
import { defaultState } from '../fakeBridge.js'
import { callsOf, equal, until } from './checks.js'

const answers = { load_state: { ...defaultState, threeD: false }, discord_status: { saved: true, sharing: false, name: 'Ana' } }
const ready = (page) => page.locator('body[data-ready="true"]').waitFor()

async function openSettings(page) {
  await ready(page)
  await page.click('button[aria-label="Settings"]')
  await page.locator('.settings-view').waitFor()
  await until(async () => (await page.locator('.settings-footer').textContent()).includes('1.0.1'), 'the version')
}

// What the focused element is called, as a screen reader would hear it.
const focusedName = (page) =>
  page.evaluate(() => {
    const el = document.activeElement
    const labelled = el.getAttribute('aria-labelledby')
    if (el.getAttribute('aria-label')) return el.getAttribute('aria-label')
    if (labelled) return document.getElementById(labelled).textContent.trim()
    if (el.labels && el.labels.length) return el.labels[0].textContent.trim()
    return el.textContent.trim()
  })

export const settingsCases = [
  {
    name: 'every control of the settings panel is reached by Tab in the order of its sections',
    answers,
    async run(page) {
      await openSettings(page)
      await page.locator('button[aria-label="Back"]').focus()
      const order = []
      for (let i = 0; i < 27; i++) {
        order.push(await focusedName(page))
        await page.keyboard.press('Tab')
      }
      equal(order, [
        'Back', 'Close Dicewick',
        'Change global shortcut',
        'Dice sounds',
        'Play the sound for a natural 20', 'Choose sound for a natural 20', 'Sound for a natural 20',
        'Play the sound for a natural 1', 'Choose sound for a natural 1', 'Sound for a natural 1',
        'Manage favorites',
        'Copper', 'Custom dice color…',
        'Dark felt', 'Custom tray color…',
        'Choose image',
        'Check for updates',
        'Allow links and commands to roll',
        'Webhook link', 'Save the webhook link', 'Name shown',
        'Send a test to Discord', 'Remove the Discord webhook',
        'Download page, opens in your browser', 'Help & Guides, opens in your browser',
        'Quit Dicewick', 'Third-party licenses',
      ], 'Tab order')
    },
  },
  {
    name: 'the accessibility tree names the panel\'s groups, switches and buttons',
    skipIn: { webkit: "reads the accessibility tree through Playwright's ariaSnapshot, which WebDriver does not offer" },
    answers,
    async run(page) {
      await openSettings(page)
      const tree = await page.locator('.settings-view').ariaSnapshot()
      for (const line of [
        'group "Global shortcut"',
        'group "Dice sounds"',
        'switch "Dice sounds" [checked]',
        'button "Choose sound for a natural 20"',
        'button "Change global shortcut"',
        'button "Manage favorites"',
        'radiogroup "Dice color"',
        'radio "Copper" [checked]',
        'button "Custom tray color…"',
        'switch "Allow links and commands to roll" [checked]',
        'textbox "Webhook link"',
        'button "Save the webhook link"',
        'button "Send a test to Discord"',
        'button "Remove the Discord webhook"',
        'button "Download page, opens in your browser"',
      ]) {
        if (!tree.includes(line)) throw new Error(`missing from the accessibility tree: ${line}\n${tree}`)
      }
      const hidden = tree.split('\n').filter((line) => /\bOn\b|↗|·/.test(line))
      if (hidden.length) throw new Error(`hidden texts in the tree: ${hidden.join(' / ')}`)
    },
  },
  {
    name: 'the colour row: Left from the first swatch wraps to the last, Tab goes on to "+", End and Home',
    answers,
    async run(page) {
      await openSettings(page)
      await page.locator('[role="radio"][aria-label="Copper"]').focus()
      await page.keyboard.press('ArrowLeft')
      await until(async () => (await focusedName(page)) === 'Gold', 'focus on Gold')
      equal(await page.getAttribute('[role="radio"][aria-label="Gold"]', 'aria-checked'), 'true', 'Gold selected')
      const saved = await callsOf(page, 'save_appearance')
      equal(saved.map((args) => args.diceColor), ['gold'], 'saved colours')
      await page.keyboard.press('Home')
      await until(async () => (await focusedName(page)) === 'Copper', 'focus on Copper')
      await page.keyboard.press('Tab')
      equal(await focusedName(page), 'Custom dice color…', 'after Tab')
    },
  },
  {
    name: 'favourites management through the panel: Escape first disarms Remove, then hides',
    answers,
    async run(page) {
      await openSettings(page)
      await page.click('button[aria-label="Manage favorites"]')
      await page.click('button[aria-label="Remove Stealth"]')
      equal(await focusedName(page), 'Confirm remove Stealth', 'armed and focused')
      await page.keyboard.press('Escape')
      equal(await page.locator('.is-confirming').count(), 0, 'disarmed')
      equal(await page.evaluate(() => window.__fake.callsOf('hide_popover').length), 0, 'hides')
      await page.keyboard.press('Escape')
      await until(async () => (await page.evaluate(() => window.__fake.callsOf('hide_popover').length)) === 1, 'the hide')
    },
  },
]
