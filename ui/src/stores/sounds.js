// The three sound switches and the user's own natural 20 and natural 1 sounds, kept through the
// native half.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { loadSound, removeSound, saveSound, saveSounds } from '../bridge/index.js'
import { audioSeconds, soundPlayer } from '../sounds/index.js'

export const soundSlots = Object.freeze({ twenty: 'natural-20', one: 'natural-1' })

export const soundLimits = Object.freeze({ bytes: 2_097_152, seconds: 60 })

export const soundMessages = Object.freeze({
  tooLarge: 'That sound file is larger than 2 MB.',
  unplayable: "That file can't be played.",
  tooLong: 'Choose a sound shorter than a minute.',
  saveFailed: "Couldn't save the sound.",
  removeFailed: "Couldn't go back to the default sound.",
})

const kinds = Object.keys(soundSlots)
const flag = (value, fallback) => (typeof value === 'boolean' ? value : fallback)

export const useSoundsStore = defineStore('sounds', () => {
  const switches = ref({ dice: true, naturalTwenty: true, naturalOne: true })
  const custom = ref({ twenty: false, one: false })
  const message = ref('')
  const saveFailed = ref(false)
  const preloaded = ref(false)
  const loadedCustom = ref({ twenty: false, one: false })
  // Bumped by every choice or removal, so a stored sound still being fetched cannot come back
  // over the one the user has chosen or removed meanwhile.
  const changes = { twenty: 0, one: 0 }

  function hydrate(stored) {
    switches.value = {
      dice: flag(stored?.dice, true),
      naturalTwenty: flag(stored?.naturalTwenty, true),
      naturalOne: flag(stored?.naturalOne, true),
    }
    custom.value = { twenty: stored?.customNaturalTwenty === true, one: stored?.customNaturalOne === true }
    if (preloaded.value) return loadCustom()
    return undefined
  }

  async function save() {
    try {
      await saveSounds({ ...switches.value })
      saveFailed.value = false
    } catch {
      saveFailed.value = true
    }
  }

  function setDice(on) {
    switches.value.dice = on === true
    if (switches.value.dice) preload()
    return save()
  }

  function setNatural(kind, on) {
    const key = kind === 'twenty' ? 'naturalTwenty' : kind === 'one' ? 'naturalOne' : null
    if (!key) return Promise.resolve()
    switches.value[key] = on === true
    return save()
  }

  function preload() {
    if (preloaded.value || !switches.value.dice) return undefined
    preloaded.value = true
    Promise.resolve()
      .then(() => soundPlayer.preload())
      .catch(() => {})
    return loadCustom()
  }

  // Each stored sound is fetched once; a caller that needs it waits on the same fetch.
  const fetching = { twenty: null, one: null }

  function loadOne(kind) {
    if (!custom.value[kind]) return Promise.resolve()
    if (!loadedCustom.value[kind]) {
      loadedCustom.value[kind] = true
      fetching[kind] = fetchOne(kind).finally(() => {
        fetching[kind] = null
      })
    }
    return fetching[kind] || Promise.resolve()
  }

  async function fetchOne(kind) {
    const asked = changes[kind]
    try {
      const bytes = await loadSound(soundSlots[kind])
      if (!bytes || !bytes.length || asked !== changes[kind]) return
      const { buffer } = await soundPlayer.decode(bytes)
      if (asked === changes[kind]) soundPlayer.setCustom(kind, buffer)
    } catch {
      // The synthesised sound stays for this run of the page.
    }
  }

  async function loadCustom() {
    for (const kind of kinds) await loadOne(kind)
  }

  async function chooseSound(kind, file) {
    message.value = ''
    if (!soundSlots[kind]) return false
    if (file.size > soundLimits.bytes) {
      message.value = soundMessages.tooLarge
      return false
    }
    let bytes
    try {
      bytes = new Uint8Array(await file.arrayBuffer())
    } catch {
      message.value = soundMessages.unplayable
      return false
    }
    const told = audioSeconds(bytes)
    if (told !== null && told > soundLimits.seconds) {
      message.value = soundMessages.tooLong
      return false
    }
    let decoded
    try {
      decoded = await soundPlayer.decode(bytes)
    } catch {
      message.value = soundMessages.unplayable
      return false
    }
    if (decoded.seconds > soundLimits.seconds) {
      message.value = soundMessages.tooLong
      return false
    }
    try {
      await saveSound(soundSlots[kind], bytes)
    } catch {
      message.value = soundMessages.saveFailed
      return false
    }
    changes[kind]++
    soundPlayer.setCustom(kind, decoded.buffer)
    custom.value[kind] = true
    loadedCustom.value[kind] = true
    return true
  }

  async function useDefault(kind) {
    message.value = ''
    if (!soundSlots[kind]) return false
    try {
      await removeSound(soundSlots[kind])
    } catch {
      message.value = soundMessages.removeFailed
      return false
    }
    changes[kind]++
    soundPlayer.setCustom(kind, null)
    custom.value[kind] = false
    loadedCustom.value[kind] = false
    return true
  }

  // The Play buttons sound the user's own file whatever the dice switch, so a stored sound not
  // fetched yet (no preload while dice sounds are off) is fetched first.
  function play(kind) {
    const sound = () => {
      soundPlayer.stopAll()
      soundPlayer.natural(kind)
    }
    if (!soundSlots[kind] || !custom.value[kind] || (loadedCustom.value[kind] && !fetching[kind])) {
      sound()
      return Promise.resolve()
    }
    return loadOne(kind).then(sound)
  }

  return {
    switches,
    custom,
    message,
    saveFailed,
    preloaded,
    loadedCustom,
    hydrate,
    save,
    setDice,
    setNatural,
    preload,
    loadCustom,
    chooseSound,
    useDefault,
    play,
  }
})
