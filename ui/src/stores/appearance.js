// Dice and tray colours (chosen, or only previewed while the user browses the choices) and
// the tray's background image.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  loadTrayImage as loadStoredTrayImage,
  removeTrayImage as removeStoredTrayImage,
  saveAppearance,
  saveTrayImage,
} from '../bridge/index.js'
import { isHardToSee, resolveDiceColor, resolveTrayColor } from '../appearance/colors.js'
import { ImageUploadError, trayImageMessages } from '../images/trayImageMessages.js'
import { jpegDataUrl, trayImageCss as cssOfTrayImage } from '../images/dataUrl.js'

export const trayImageStoreMessages = Object.freeze({
  unreadable: trayImageMessages.unreadable,
  saveFailed: "Couldn't save the image.",
  removeFailed: "Couldn't remove the image.",
})

const colourValue = (value, fallback) => (typeof value === 'string' && value !== '' ? value : fallback)

export const useAppearanceStore = defineStore('appearance', () => {
  const diceColor = ref('copper')
  const trayColor = ref('dark-felt')
  const dicePreview = ref(null)
  const trayPreview = ref(null)
  const hasTrayImage = ref(false)
  const trayImageUrl = ref(null)
  const imageMessage = ref('')
  const saveFailed = ref(false)
  // Bumped by every choice or removal of the image, so a slow start-up load cannot bring
  // back an image the user has replaced or removed in the meantime.
  const imageChanges = ref(0)

  const diceHex = computed(() => resolveDiceColor(dicePreview.value ?? diceColor.value))
  const trayHex = computed(() => resolveTrayColor(trayPreview.value ?? trayColor.value))
  const hardToSee = computed(() => trayImageUrl.value === null && isHardToSee(diceHex.value, trayHex.value))
  // The value for the root element's --tray-image, or null when there is no image. The address
  // is written by our own encoder, never taken from outside, so it is safe in a CSS url value.
  const trayImageCss = computed(() => cssOfTrayImage(trayImageUrl.value))

  function hydrate(appearance) {
    diceColor.value = colourValue(appearance?.diceColor, 'copper')
    trayColor.value = colourValue(appearance?.trayColor, 'dark-felt')
    hasTrayImage.value = appearance?.trayImage === true
  }

  async function save() {
    try {
      await saveAppearance(diceColor.value, trayColor.value)
      saveFailed.value = false
    } catch {
      saveFailed.value = true
    }
  }

  function previewDiceColor(value) {
    dicePreview.value = value
  }

  function previewTrayColor(value) {
    trayPreview.value = value
  }

  function clearPreviews() {
    dicePreview.value = null
    trayPreview.value = null
  }

  function setDiceColor(value) {
    diceColor.value = value
    dicePreview.value = null
    return save()
  }

  function setTrayColor(value) {
    trayColor.value = value
    trayPreview.value = null
    return save()
  }

  async function loadTrayImage() {
    if (!hasTrayImage.value) return
    const changes = imageChanges.value
    try {
      const bytes = await loadStoredTrayImage()
      if (changes !== imageChanges.value) return
      trayImageUrl.value = bytes && bytes.length ? jpegDataUrl(bytes) : null
    } catch {
      // The tray keeps its colour.
    }
  }

  // steps: the decoder and encoder, the web view's own unless given.
  async function chooseTrayImage(file, steps) {
    imageMessage.value = ''
    let jpeg
    try {
      // Preparing an image is a script of its own, fetched the first time one is chosen.
      const images = await import('../images/trayImage.js')
      jpeg = await images.prepareTrayImage(file, steps ?? images.webViewImageSteps)
    } catch (error) {
      imageMessage.value = error instanceof ImageUploadError ? error.message : trayImageStoreMessages.unreadable
      return false
    }
    try {
      await saveTrayImage(jpeg)
    } catch {
      imageMessage.value = trayImageStoreMessages.saveFailed
      return false
    }
    imageChanges.value++
    hasTrayImage.value = true
    trayImageUrl.value = jpegDataUrl(jpeg)
    return true
  }

  async function removeTrayImage() {
    imageMessage.value = ''
    try {
      await removeStoredTrayImage()
    } catch {
      imageMessage.value = trayImageStoreMessages.removeFailed
      return false
    }
    imageChanges.value++
    hasTrayImage.value = false
    trayImageUrl.value = null
    return true
  }

  return {
    diceColor, trayColor, dicePreview, trayPreview, hasTrayImage, trayImageUrl, imageMessage, saveFailed, imageChanges,
    diceHex, trayHex, hardToSee, trayImageCss,
    hydrate, save, previewDiceColor, previewTrayColor, clearPreviews, setDiceColor, setTrayColor,
    loadTrayImage, chooseTrayImage, removeTrayImage,
  }
})
