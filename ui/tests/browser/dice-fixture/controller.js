// Test page: a roll goes the page's whole road to the tray (performRoll, the rolls and dice
// stores, the throw controller, the renderer and the real dice library), wired as the page shell
// wires them, with a scripted die roller so the faces to land are known.
import { createPinia, setActivePinia } from 'pinia'
import { watch } from 'vue'
import { performRoll } from '../../../src/roll/index.js'
import { useRollsStore } from '../../../src/stores/rolls.js'
import { useDiceStore } from '../../../src/stores/dice.js'
import { createThrowController } from '../../../src/dice/throwController.js'
import { landedFace } from './faces.js'
import { createScene, recordProblems } from './scene.js'

const problems = recordProblems()

setActivePinia(createPinia())
const rolls = useRollsStore()
const dice = useDiceStore()
dice.hydrate(null, false)

const { parkingPlace, tray, host, renderer, box } = createScene()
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
  () => rolls.rollCount,
  (count) => dice.rolled(count, !!rolls.last && rolls.last.dice.length > 0),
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
  problems,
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
    return { kind: outcome.kind, roll: rolls.rollCount, held: dice.heldRoll }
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
  landed: () => (box() ? box().diceList.map((mesh) => landedFace(mesh).value) : []),
}
