// Browser cases of favourites management: real pointer drags in Chromium reorder the list.
import { defaultState } from '../fakeBridge.js'
import { equal, until } from './checks.js'

const five = ['Longsword', 'Stealth', 'Fireball', 'Perception', 'Initiative']
const state = {
  ...defaultState,
  threeD: false,
  favorites: five.map((name, i) => ({ id: `f${i}`, name, expression: `1d20+${i}`, mode: 'normal' })),
}
const ready = (page) => page.locator('body[data-ready="true"]').waitFor()
const shownNames = (page) => page.locator('.manage-name').allTextContents()
const savedNames = (page) =>
  page.evaluate(() => window.__fake.callsOf('save_favorites').map((c) => c.args.favorites.map((f) => f.name)))

async function openManage(page) {
  await ready(page)
  await page.click('button[aria-label="Manage favorites"]')
  await page.locator('.manage-list').waitFor()
}

// Holds the handle, then moves in steps so the browser starts its own drag and sends dragover
// to the rows it passes.
async function dragRow(page, from, to) {
  const handle = page.locator('.manage-row').nth(from).locator('.drag-handle')
  const target = page.locator('.manage-row').nth(to)
  await handle.dragTo(target, { targetPosition: { x: 120, y: 20 } })
}

const noDrag = { webkit: "drags with Playwright's dragTo, which the WebDriver client here has no counterpart for" }

export const favoritesCases = [
  {
    name: 'favourites are reordered by dragging their handles, down and up, and each order is saved',
    skipIn: noDrag,
    answers: { load_state: state },
    async run(page) {
      await openManage(page)
      equal(await shownNames(page), five, 'stored order')
      await dragRow(page, 0, 2)
      await until(async () => (await savedNames(page)).length === 1, 'the first save')
      equal(await shownNames(page), ['Stealth', 'Fireball', 'Longsword', 'Perception', 'Initiative'], 'dragged down')
      await dragRow(page, 4, 1)
      await until(async () => (await savedNames(page)).length === 2, 'the second save')
      const order = ['Stealth', 'Initiative', 'Fireball', 'Longsword', 'Perception']
      equal(await shownNames(page), order, 'dragged up')
      equal((await savedNames(page)).at(-1), order, 'saved order')
      equal(await page.locator('.manage-row.is-dragging').count(), 0, 'no row left dimmed')
      equal(await page.locator('.key-hint').allTextContents(), ['1', '2', '3', '4', '5'], 'key hints follow the places')
    },
  },
  {
    name: 'a row dropped on itself keeps the order',
    skipIn: noDrag,
    answers: { load_state: state },
    async run(page) {
      await openManage(page)
      await dragRow(page, 1, 1)
      await until(async () => (await savedNames(page)).length === 1, 'the save')
      equal(await shownNames(page), five, 'order')
    },
  },
]
