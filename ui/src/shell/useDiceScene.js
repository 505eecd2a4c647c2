// The 3D scene: an element with a unique id (the dice library needs one) inside a parking place
// that waits in App's hidden parking slot until a tray takes the scene in. Also the renderer and
// the throw controller on it, the dice colour, and the tray image on the root element.
import { computed, markRaw, onBeforeUnmount, onMounted, provide, watch } from 'vue'
import { useAppearanceStore } from '../stores/appearance.js'
import { createDiceRenderer } from '../dice/diceRenderer.js'
import { createThrowController } from '../dice/throwController.js'
import { dieColorKey, sceneHostKey, sceneParkingKey, throwControllerKey } from './keys.js'

// parkingSlot: App's hidden element; setWidth: the popover size's width change for the tiers;
// cues: the roll sound cues, told when the dice are thrown and when they come to rest.
export function useDiceScene({ parkingSlot, setWidth, cues }) {
  const appearance = useAppearanceStore()

  const sceneElement = document.createElement('div')
  sceneElement.className = 'dice-scene'
  sceneElement.id = `dice-scene-${crypto.randomUUID()}`
  const parkingPlace = document.createElement('div')
  parkingPlace.className = 'scene-parking-place'
  parkingPlace.appendChild(sceneElement)

  // The dice library's set-up (its textures and colours) comes with the library, when 3D first starts.
  const createBox = (host) => import('../dice/diceBox.js').then(({ createDiceBox }) => createDiceBox(host))
  const renderer = createDiceRenderer(createBox)
  const throwController = createThrowController({
    renderer,
    host: sceneElement,
    parking: parkingPlace,
    setWidth,
    onThrown: (roll, count) => cues.thrown(roll, count),
    onRest: (roll, count) => cues.landed(roll, count),
  })

  const diceHex = computed(() => appearance.diceHex)
  provide(dieColorKey, diceHex)
  provide(sceneHostKey, sceneElement)
  provide(sceneParkingKey, parkingPlace)
  provide(throwControllerKey, markRaw(throwController))

  watch(diceHex, (hex) => renderer.setDiceColor(hex), { immediate: true })

  watch(
    () => appearance.trayImageCss,
    (css) => {
      const root = document.documentElement
      if (css) root.style.setProperty('--tray-image', css)
      else root.style.removeProperty('--tray-image')
    },
    { immediate: true },
  )

  onMounted(() => {
    if (parkingSlot.value) parkingSlot.value.appendChild(parkingPlace)
  })
  onBeforeUnmount(() => throwController.dispose())

  return { throwController }
}
