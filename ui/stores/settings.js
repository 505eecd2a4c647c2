// The main shortcut (with the one the native half fell back to at start-up) and the links switch.
import { defineStore } from 'pinia'
import { saveAllowLinks, saveShortcut, setShortcut } from '../bridge/index.js'

export const useSettingsStore = defineStore('settings', {
  state: () => ({
    shortcut: '',
    status: null,
    fallbackFrom: null,
    saveFailed: false,
    allowLinks: true,
  }),
  actions: {
    // A registered accelerator other than the stored one means the stored one failed at
    // start-up and the native half registered its fallback instead.
    hydrate(stored, status) {
      this.status = status ?? null
      if (status?.kind === 'registered' && status.accelerator !== stored) {
        this.shortcut = status.accelerator
        this.fallbackFrom = stored
      } else {
        this.shortcut = stored ?? ''
        this.fallbackFrom = null
      }
    },
    hydrateLinks(allowed) {
      this.allowLinks = typeof allowed === 'boolean' ? allowed : true
    },
    async setAllowLinks(allowed) {
      this.allowLinks = allowed
      try {
        await saveAllowLinks(allowed)
        this.saveFailed = false
      } catch {
        this.saveFailed = true
      }
    },
    // A failure of set_shortcut itself reaches the caller, which shows it as an invalid shortcut.
    async changeShortcut(accelerator) {
      const status = await setShortcut(accelerator)
      if (status?.kind !== 'registered') return status
      this.status = status
      this.shortcut = status.accelerator
      this.fallbackFrom = null
      try {
        await saveShortcut(status.accelerator)
        this.saveFailed = false
      } catch {
        this.saveFailed = true
      }
      return status
    },
  },
})
