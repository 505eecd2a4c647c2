// Test page: a roll goes the page's whole road to the tray (performRoll, the session and dice
// stores, the throw controller, the renderer and the real dice library), wired as the page shell
// wires them, with a scripted die roller so the faces to land are known.
import { createPinia, setActivePinia } from 'pinia'
import { watch } from 'vue'
import { performRoll } from '../../../roll/index.js'
import { useSessionStore } from '../../../stores/session.js'
import { useDiceStore } from '../../../stores/dice.js'
import { createDiceBox } from '../../../dice/diceBox.js'
import { createDiceRenderer } from '../../../dice/diceRenderer.js'
import { createThrowController } from '../../../dice/throwController.js'
import { labelMaterials, landedFace } from './faces.js'

const problems = []
window.addEventListener('error', (event) => problems.push(`error: ${event.message}`))
window.addEventListener('unhandledrejection', (event) => problems.push(`rejection: ${event.reason}`))

setActivePinia(createPinia())
const session = useSessionStore()
const dice = useDiceStore()
dice.hydrate(null, false)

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
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
const controller = createThrowController({
  renderer,
  host,
  parking: parkingPlace,
  setWidth: async () => {},
  nextFrame: async () => {
    await frame()
    await frame()
  },
})

watch(
  () => session.rollCount,
  (count) => dice.rolled(count, !!session.last && session.last.dice.length > 0),
  { flush: 'sync' },
)

const revealed = []
watch(
  () => dice.heldRoll,
  (now, before) => {
    if (before !== null && now === null) revealed.push({ roll: before, trayState: dice.trayState })
  },
  { flush: 'sync' },
)

window.controllerFixture = {
  problems: () => [...problems],
  place() {
    tray.appendChild(host)
    controller.attached()
  },
  park: () => parkingPlace.appendChild(host),
  setVisible: (visible) => controller.setVisible(visible),
  warm: () => controller.warm(),
  // Rolls the expression with the given die values, in order.
  async roll(expression, values) {
    const queue = [...values]
    const roller = { face: (sides) => (queue.length ? queue.shift() : sides) }
    const outcome = await performRoll({ name: '', expression, mode: 'normal' }, roller)
    return { kind: outcome.kind, roll: session.rollCount, held: dice.heldRoll }
  },
  state: () => ({
    status: dice.status,
    trayState: dice.trayState,
    heldRoll: dice.heldRoll,
    tier: dice.tier,
    pieces: dice.plan ? dice.plan.pieces.length : 0,
    canvases: host.querySelectorAll('canvas').length,
    revealed: [...revealed],
  }),
  landed: () => (box ? box.diceList.map((mesh) => landedFace(mesh).value) : []),
}
