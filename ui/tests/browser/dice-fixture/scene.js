// What both dice test pages share: the record of the page's own errors, and the dice scene host
// parked outside the tray with the program's renderer over the real dice library, its materials
// labelled so the landed faces can be read.
import { createDiceBox } from '../../../src/dice/diceBox.js'
import { createDiceRenderer } from '../../../src/dice/diceRenderer.js'
import { labelMaterials } from './faces.js'

// Errors the page meets, for engines without a console feed (WebKitGTK through its driver).
// consoleErrors: whether console.error calls count too.
export function recordProblems({ consoleErrors = false } = {}) {
  const problems = []
  window.addEventListener('error', (event) => problems.push(`error: ${event.message}`))
  window.addEventListener('unhandledrejection', (event) => problems.push(`rejection: ${event.reason}`))
  if (consoleErrors) {
    const consoleError = console.error.bind(console)
    console.error = (...args) => {
      problems.push(`console: ${args.map(String).join(' ')}`)
      consoleError(...args)
    }
  }
  return () => [...problems]
}

// box() is the dice library's box once the renderer has made it, else null.
export function createScene() {
  const parkingPlace = document.querySelector('.scene-parking-place')
  const tray = document.querySelector('.tray')
  const host = document.createElement('div')
  host.className = 'dice-scene'
  host.id = 'dice-scene-' + crypto.randomUUID()
  parkingPlace.appendChild(host)

  let box = null
  const renderer = createDiceRenderer(async (element) => {
    box = await createDiceBox(element)
    labelMaterials(box.DiceFactory)
    return box
  })
  return { parkingPlace, tray, host, renderer, box: () => box }
}
