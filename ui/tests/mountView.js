// Mounting a view the way the page shell shows it: real stores, the fake bridge behind the
// channel, the shell's injections (dice colour, scene host and parking place, throw controller).
// The async views are fetched before any case, as the page does at idle after its start, so a
// view is drawn in the tick it is shown.
// What a case leaves behind (its views, the channel, spies, timers, the document) is cleared
// after it by tests/setup.js.
//
//   let fake, pinia
//   beforeEach(() => ({ fake, pinia } = setUpView()))
//   const wrapper = mountView(SettingsView, { pinia })
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { computed } from 'vue'
import { dieColorKey, sceneHostKey, sceneParkingKey, throwControllerKey } from '../src/shell/keys.js'
import { copperHex } from '../src/appearance/colors.js'
import { useFakeBridge } from './fakeBridge.js'
import { loadViews } from '../src/shell/viewTable.js'

await loadViews()

// A case's fake bridge (options as for useFakeBridge) and a fresh Pinia, made the active one.
export function setUpView(bridgeOptions) {
  const fake = useFakeBridge(bridgeOptions)
  const pinia = createPinia()
  setActivePinia(pinia)
  return { fake, pinia }
}

export function createScene() {
  const parking = document.createElement('div')
  parking.className = 'scene-parking-place'
  const host = document.createElement('div')
  host.className = 'dice-scene'
  parking.appendChild(host)
  document.body.appendChild(parking)
  const attached = []
  const controller = { attached: () => attached.push(host.parentElement) }
  return { parking, host, controller, attached }
}

export function mountView(component, { props = {}, pinia = null, scene = null, diceHex = copperHex } = {}) {
  const store = pinia || createPinia()
  setActivePinia(store)
  const provide = { [dieColorKey]: computed(() => diceHex) }
  if (scene) {
    provide[sceneHostKey] = scene.host
    provide[sceneParkingKey] = scene.parking
    provide[throwControllerKey] = scene.controller
  }
  return mount(component, { props, attachTo: document.body, global: { plugins: [store], provide } })
}

// A key press as the browser delivers it to the document.
export function press(key, { code = '', target = document.body, ...flags } = {}) {
  const event = new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true, ...flags })
  target.dispatchEvent(event)
  return event
}

// A roller that draws the given faces in order.
export const fixedFaces = (...faces) => ({ face: () => faces.shift() })
