// A roll's whole road to the 3D tray in Debian's Chromium: performRoll, the stores, the throw
// controller and the renderer on the real dice library (WebKitGTK lists the cases as skipped).
// Run: xvfb-run -a node --test tests/browser/diceThrow.test.js   (from ui/)
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { openDiceFixture } from './diceBrowser.js'
import { inEachEngine, skipReason } from './engines.js'

const chromiumOnly = {
  webkit: "needs the dice at full speed and Playwright's page; Mesa's software renderer here takes up to a minute a throw",
}

let fixture
const cases = []

const state = () => fixture.call('state')
const untilTray = (wanted) =>
  fixture.page.waitForFunction((w) => window.controllerFixture.state().trayState === w, wanted, { timeout: 20000 })

cases.push(['a roll is held while its dice roll, lands on the rolled faces and is revealed at rest', async () => {
  await fixture.call('place')
  const rolled = await fixture.call('roll', '2d6+1d20', [5, 2, 17])
  assert.deepEqual(rolled, { kind: 'rolled', roll: 1, held: 1 })
  await untilTray('rolling')
  await untilTray('settled')
  const after = await state()
  assert.equal(after.status, 'ready')
  assert.equal(after.heldRoll, null)
  // Revealed by the dice coming to rest, while they still lay in the tray.
  assert.deepEqual(after.revealed, [{ roll: 1, trayState: 'rolling' }])
  assert.deepEqual(await fixture.call('landed'), [5, 2, 17])
  assert.deepEqual(fixture.problems, [])
}])

cases.push(['hiding in mid-throw empties the tray; showing throws the same dice again', async () => {
  await fixture.call('roll', '3d8', [8, 1, 4])
  await untilTray('rolling')
  await fixture.call('setVisible', false)
  assert.equal((await state()).trayState, 'empty')
  assert.equal((await state()).heldRoll, 2) // the page shell reveals on hiding; the controller does not
  await fixture.call('setVisible', true)
  await untilTray('rolling')
  await untilTray('settled')
  assert.deepEqual(await fixture.call('landed'), [8, 1, 4])
}])

cases.push(['a roll made while the scene is parked is thrown once a tray takes it', async () => {
  await fixture.call('park')
  await fixture.call('roll', '1d100+1d4', [47, 3])
  await fixture.page.waitForTimeout(300)
  const parked = await state()
  assert.equal(parked.pieces, 3)
  assert.notEqual(parked.trayState, 'rolling')
  assert.deepEqual(await fixture.call('landed'), [8, 1, 4]) // still the last throw's dice
  await fixture.call('place')
  await untilTray('rolling')
  await untilTray('settled')
  assert.deepEqual(await fixture.call('landed'), [40, 7, 3])
}])

cases.push(['a roll of only numbers shows no tray and is never held', async () => {
  const rolled = await fixture.call('roll', '5', [])
  assert.equal(rolled.held, null)
  await untilTray('empty')
  assert.equal((await state()).tier, 'compact')
  assert.deepEqual(fixture.problems, [])
}])

cases.push(['without WebGL the warm-up marks 3D unavailable and results show at once', async () => {
  const blind = await openDiceFixture({ page: 'controller', browserArgs: ['--disable-webgl', '--disable-3d-apis'] })
  try {
    await blind.call('place')
    await blind.call('warm')
    await blind.page.waitForFunction(() => window.controllerFixture.state().status === 'unavailable', null, { timeout: 20000 })
    const rolled = await blind.call('roll', '2d6', [3, 4])
    assert.equal(rolled.held, null)
    const after = await blind.call('state')
    assert.deepEqual([after.trayState, after.canvases, after.tier], ['empty', 0, 'compact'])
    // three.js reports the missing context on the console itself; nothing else may go wrong.
    assert.deepEqual(blind.problems.filter((p) => !/WebGL/.test(p)), [])
    assert.deepEqual(await blind.call('problems'), [])
  } finally {
    await blind.close()
  }
}])

inEachEngine((engine, { name }) => {
  const skip = skipReason(engine, { skipIn: chromiumOnly })
  before(async () => {
    if (!skip) fixture = await openDiceFixture({ page: 'controller' })
  })
  after(async () => {
    await fixture?.close()
  })
  for (const [text, run] of cases) test(name(text), { skip }, run)
})
