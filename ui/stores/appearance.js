// Dice and tray colours (chosen, or only previewed while the user browses the choices) and
// the tray's background image.
import { defineStore } from 'pinia'
import { loadTrayImage, removeTrayImage, saveAppearance, saveTrayImage } from '../bridge/index.js'
import { isHardToSee, resolveDiceColor, resolveTrayColor } from '../appearance/colors.js'
import { ImageUploadError, prepareTrayImage, trayImageMessages, webViewImageSteps } from '../images/trayImage.js'
import { jpegDataUrl, trayImageCss } from '../images/dataUrl.js'

export const trayImageStoreMessages = Object.freeze({
  unreadable: trayImageMessages.unreadable,
  saveFailed: "Couldn't save the image.",
  removeFailed: "Couldn't remove the image.",
})

const colourValue = (value, fallback) => (typeof value === 'string' && value !== '' ? value : fallback)

export const useAppearanceStore = defineStore('appearance', {
  state: () => ({
    diceColor: 'copper',
    trayColor: 'dark-felt',
    dicePreview: null,
    trayPreview: null,
    hasTrayImage: false,
    trayImageUrl: null,
    imageMessage: '',
    saveFailed: false,
    // Bumped by every choice or removal of the image, so a slow start-up load cannot bring
    // back an image the user has replaced or removed in the meantime.
    imageChanges: 0,
  }),
  getters: {
    diceHex: (state) => resolveDiceColor(state.dicePreview ?? state.diceColor),
    trayHex: (state) => resolveTrayColor(state.trayPreview ?? state.trayColor),
    hardToSee() {
      return this.trayImageUrl === null && isHardToSee(this.diceHex, this.trayHex)
    },
    // The value for the root element's --tray-image, or null when there is no image.
    trayImageCss: (state) => trayImageCss(state.trayImageUrl),
  },
  actions: {
    hydrate(appearance) {
      this.diceColor = colourValue(appearance?.diceColor, 'copper')
      this.trayColor = colourValue(appearance?.trayColor, 'dark-felt')
      this.hasTrayImage = appearance?.trayImage === true
    },
    async save() {
      try {
        await saveAppearance(this.diceColor, this.trayColor)
        this.saveFailed = false
      } catch {
        this.saveFailed = true
      }
    },
    previewDiceColor(value) {
      this.dicePreview = value
    },
    previewTrayColor(value) {
      this.trayPreview = value
    },
    clearPreviews() {
      this.dicePreview = null
      this.trayPreview = null
    },
    setDiceColor(value) {
      this.diceColor = value
      this.dicePreview = null
      return this.save()
    },
    setTrayColor(value) {
      this.trayColor = value
      this.trayPreview = null
      return this.save()
    },
    // Written by our own encoder, never taken from outside, so it is safe in a CSS url value.
    jpegDataUrl(bytes) {
      return jpegDataUrl(bytes)
    },
    async loadTrayImage() {
      if (!this.hasTrayImage) return
      const changes = this.imageChanges
      try {
        const bytes = await loadTrayImage()
        if (changes !== this.imageChanges) return
        this.trayImageUrl = bytes && bytes.length ? this.jpegDataUrl(bytes) : null
      } catch {
        // The tray keeps its colour.
      }
    },
    async chooseTrayImage(file, steps = webViewImageSteps) {
      this.imageMessage = ''
      let jpeg
      try {
        jpeg = await prepareTrayImage(file, steps)
      } catch (error) {
        this.imageMessage = error instanceof ImageUploadError ? error.message : trayImageStoreMessages.unreadable
        return false
      }
      try {
        await saveTrayImage(jpeg)
      } catch {
        this.imageMessage = trayImageStoreMessages.saveFailed
        return false
      }
      this.imageChanges++
      this.hasTrayImage = true
      this.trayImageUrl = this.jpegDataUrl(jpeg)
      return true
    },
    async removeTrayImage() {
      this.imageMessage = ''
      try {
        await removeTrayImage()
      } catch {
        this.imageMessage = trayImageStoreMessages.removeFailed
        return false
      }
      this.imageChanges++
      this.hasTrayImage = false
      this.trayImageUrl = null
      return true
    },
  },
})
