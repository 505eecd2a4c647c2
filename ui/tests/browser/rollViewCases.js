// Browser cases of the roll views: die buttons, the home-view keys, the builder and the
// favourite form, in the built page against the fake bridge.
import { defaultState } from '../fakeBridge.js'
import { callsOf, equal, until as waitFor } from './checks.js'

const flat = { ...defaultState, threeD: false }

// Long enough for 3D dice to come to rest before the result shows.
const until = (check, what) => waitFor(check, what, 6000)

const ready = (page) => page.locator('body[data-ready="true"]').waitFor()
const title = (page) => page.locator('h1').textContent()

// The card once its result shows: title, dice chips (label, struck through) and total.
async function shownResult(page) {
  return page.evaluate(() => {
    const total = document.querySelector('.last-roll-total')
    if (!total || total.classList.contains('is-rolling')) return null
    return {
      title: document.querySelector('.last-roll-title strong').textContent,
      chips: [...document.querySelectorAll('.die-chip')].map((c) => ({
        label: c.getAttribute('aria-label'),
        dropped: c.classList.contains('is-dropped'),
        struck: getComputedStyle(c).textDecorationLine.includes('line-through'),
      })),
      total: total.textContent,
    }
  })
}

const valueOf = (chip) => Number(chip.label.split(',')[0])

const recorderButton = 'button[aria-label="Set shortcut"], button[aria-label="Change shortcut"]'

// Opens a new favourite from the quick view's Add and starts its shortcut recorder.
async function startRecording(page, { expression = '', name = '' } = {}) {
  await ready(page)
  await page.click('button[aria-label="Add favorite"]')
  await until(async () => (await title(page)) === 'New favorite', 'the new favourite form')
  if (expression) await page.fill('#builder-expression', expression)
  if (name) await page.fill('.favorite-name-field', name)
  await page.click('button[aria-label="Set shortcut"]')
  await page.locator('button[aria-label="Cancel shortcut change"]').waitFor()
}

export const rollViewCases = [
  {
    name: 'a die button rolls and the card shows the result, also with 3D dice',
    async run(page) {
      await ready(page)
      await page.click('button[aria-label="Roll d20"]')
      const result = await until(() => shownResult(page), 'the revealed result')
      equal(result.title, '1d20', 'title')
      equal(result.chips.length, 1, 'one chip')
      const value = valueOf(result.chips[0])
      if (!(value >= 1 && value <= 20)) throw new Error(`odd face ${value}`)
      equal(result.chips[0].label, `${value}, kept`, 'chip label')
      equal(result.total, String(value), 'total')
      await until(
        async () => (await page.locator('[aria-live="polite"]').textContent()) === `1d20: ${value}. ${value}.`,
        'the spoken result',
      )
    },
  },
  {
    name: 'the home-view keys roll a favourite and then its damage with D',
    answers: { load_state: flat },
    async run(page) {
      await ready(page)
      await page.locator('.favorite-main[aria-label="Roll Longsword"]').waitFor()
      await page.keyboard.press('1')
      const first = await until(() => shownResult(page), 'the favourite result')
      equal(first.title, 'Longsword', 'favourite title')
      const critical = valueOf(first.chips[0]) === 20
      await page.keyboard.press('d')
      const expected = critical ? 'Longsword critical damage' : 'Longsword damage'
      await until(async () => (await shownResult(page))?.title === expected, 'the damage roll')
      const damage = await shownResult(page)
      equal(damage.chips.length, critical ? 2 : 1, 'damage dice')
      // A follow-up has no follow-up of its own.
      equal(await page.locator('.last-roll-damage').count(), 0, 'no further damage button')
    },
  },
  {
    name: 'the builder rolls 4d6dl1 and the card strikes the dropped die',
    answers: { load_state: flat },
    async run(page) {
      await ready(page)
      await page.click('.custom-roll-link')
      await until(async () => (await title(page)) === 'Custom roll', 'the builder')
      for (let i = 0; i < 4; i++) await page.click('button[aria-label="Add d6"]')
      equal(await page.inputValue('#builder-expression'), '4d6', 'expression from the die buttons')
      await page.fill('#builder-expression', '4d6dl1')
      await page.fill('#builder-label', 'Strength')
      await page.click('.builder-roll')
      await until(async () => (await title(page)) === 'Dicewick', 'back in the quick view')
      const result = await until(() => shownResult(page), 'the result')
      equal(result.title, 'Strength', 'title')
      equal(result.chips.length, 4, 'four dice')
      const dropped = result.chips.filter((c) => c.dropped)
      equal(dropped.length, 1, 'one dropped die')
      if (!dropped[0].struck || !dropped[0].label.endsWith(', dropped')) throw new Error(`dropped die shown as ${JSON.stringify(dropped)}`)
      const kept = result.chips.filter((c) => !c.dropped).map(valueOf)
      if (kept.some((v) => v < valueOf(dropped[0]))) throw new Error(`the lowest die was not dropped: ${JSON.stringify(result.chips)}`)
      equal(result.total, String(kept.reduce((a, b) => a + b, 0)), 'total of the kept dice')
      const remembered = await callsOf(page, 'save_last_custom')
      equal(remembered, [{ roll: { name: 'Strength', expression: '4d6dl1', mode: 'normal' } }], 'last custom roll')
      await page.locator('.last-custom', { hasText: 'Roll Strength' }).waitFor()
    },
  },
  {
    name: 'a favourite saved with a shortcut appears in the quick view with the focus on it',
    answers: { load_state: flat },
    async run(page) {
      await startRecording(page, { expression: '1d20+4', name: 'Perception' })
      await page.keyboard.press('Control+Shift+KeyP')
      await until(async () => (await page.locator('.recorder-keys').textContent()) === 'Control+Shift+P', 'the recorded shortcut')
      equal(
        await page.evaluate(() => window.__fake.callsOf('check_favorite_shortcut').map((c) => c.args)),
        [{ id: '', accelerator: 'Control+Shift+P' }],
        'the shortcut check',
      )
      await page.click('.favorite-save')
      await until(async () => (await title(page)) === 'Dicewick', 'back in the quick view')
      const row = page.locator('.favorite-main[aria-label="Roll Perception"]')
      await row.waitFor()
      equal(await row.getAttribute('aria-keyshortcuts'), '4 Control+Shift+P', 'key shortcuts')
      equal(await row.getAttribute('title'), 'Shortcut: Control+Shift+P', 'tooltip')
      await until(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label') === 'Roll Perception'), 'the focus on the new row')
      const saved = await until(
        () => page.evaluate(() => window.__fake.callsOf('save_favorites').at(-1)?.args.favorites),
        'the save',
      )
      const { id, ...stored } = saved.at(-1)
      equal(stored, { name: 'Perception', expression: '1d20+4', mode: 'normal', shortcut: 'Control+Shift+P' }, 'stored favourite')
      if (!/^[0-9a-f-]{36}$/.test(id)) throw new Error(`odd id ${id}`)
      await row.click()
      await until(async () => (await shownResult(page))?.title === 'Perception', 'the new favourite rolled')
    },
  },
  {
    name: 'Escape while recording a shortcut ends the recording and keeps the popover open',
    answers: { load_state: flat },
    async run(page) {
      await startRecording(page)
      await page.keyboard.press('Meta+Slash')
      await until(async () => (await page.locator('.recorder-keys').count()) === 1, 'the recorded shortcut')
      equal(await page.locator('.recorder-keys').textContent(), 'Super+/', 'Meta records as Super')
      await page.click('button[aria-label="Change shortcut"]')
      await page.keyboard.press('Escape')
      await page.locator('button[aria-label="Change shortcut"]').waitFor()
      equal(await page.evaluate(() => window.__fake.callsOf('hide_popover').length), 0, 'hide_popover calls')
      equal(await title(page), 'New favorite', 'still in the form')
    },
  },
  {
    name: "the recorder reads Control+Shift+K, Alt+Up and Super+/ from the engine's key events",
    answers: { load_state: { threeD: false } },
    async run(page) {
      await ready(page)
      await page.click('button[aria-label="Add favorite"]')
      await until(async () => (await title(page)) === 'New favorite', 'the favourite form')
      const recordKeys = async (keys) => {
        await page.click(recorderButton)
        await page.locator('button[aria-label="Cancel shortcut change"]').waitFor()
        await page.keyboard.press(keys)
      }
      const recorded = async () => ((await page.locator('.recorder-keys').count()) ? page.locator('.recorder-keys').textContent() : null)
      for (const [accelerator, keys] of [
        ['Control+Shift+K', 'Control+Shift+KeyK'],
        ['Alt+Up', 'Alt+ArrowUp'],
        ['Super+/', 'Meta+Slash'],
      ]) {
        await recordKeys(keys)
        await until(async () => (await recorded()) === accelerator, accelerator).catch(async (error) => {
          throw new Error(`${error.message}; shows ${await recorded()}`)
        })
      }
      await recordKeys('Escape')
      await page.locator('button[aria-label="Change shortcut"]').waitFor()
      equal(await recorded(), 'Super+/', 'the shortcut kept')
      equal(await page.evaluate(() => window.__fake.callsOf('hide_popover').length), 0, 'hide_popover calls')
    },
  },
  {
    name: 'the page keys turn the favourite pages and announce them',
    answers: {
      load_state: {
        ...flat,
        favorites: Array.from({ length: 7 }, (_, i) => ({ id: `f${i}`, name: `Fav ${i + 1}`, expression: `1d6+${i}`, mode: 'normal' })),
      },
    },
    async run(page) {
      await ready(page)
      await page.locator('.pager-text').waitFor()
      equal(await page.locator('.pager-text').textContent(), 'Page 1 of 2', 'first page')
      await page.keyboard.press(']')
      await until(async () => (await page.locator('.pager-text').textContent()) === 'Page 2 of 2', 'the second page')
      await until(
        async () => (await page.locator('[aria-live="polite"]').textContent()) === 'Favorites, page 2 of 2',
        'the announcement',
      )
      equal(await page.locator('.favorite-main').count(), 2, 'rows on page 2')
      await page.keyboard.press('2')
      await until(async () => (await shownResult(page))?.title === 'Fav 7', 'the digit key on page 2')
      await page.keyboard.press('PageUp')
      await until(async () => (await page.locator('.pager-text').textContent()) === 'Page 1 of 2', 'back to page 1')
    },
  },
]
