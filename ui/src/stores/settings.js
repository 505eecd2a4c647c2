// The main shortcut (with the one the native half fell back to at start-up) and the links switch.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { saveAllowLinks, saveShortcut, setShortcut } from '../bridge/index.js'

export const useSettingsStore = defineStore('settings', () => {
  const shortcut = ref('')
  const status = ref(null)
  const fallbackFrom = ref(null)
  const saveFailed = ref(false)
  const allowLinks = ref(true)

  // A registered accelerator other than the stored one means the stored one failed at
  // start-up and the native half registered its fallback instead.
  function hydrate(stored, shortcutStatus) {
    status.value = shortcutStatus ?? null
    if (shortcutStatus?.kind === 'registered' && shortcutStatus.accelerator !== stored) {
      shortcut.value = shortcutStatus.accelerator
      fallbackFrom.value = stored
    } else {
      shortcut.value = stored ?? ''
      fallbackFrom.value = null
    }
  }

  function hydrateLinks(allowed) {
    allowLinks.value = typeof allowed === 'boolean' ? allowed : true
  }

  async function setAllowLinks(allowed) {
    allowLinks.value = allowed
    try {
      await saveAllowLinks(allowed)
      saveFailed.value = false
    } catch {
      saveFailed.value = true
    }
  }

  // A failure of set_shortcut itself reaches the caller, which shows it as an invalid shortcut.
  async function changeShortcut(accelerator) {
    const answer = await setShortcut(accelerator)
    if (answer?.kind !== 'registered') return answer
    status.value = answer
    shortcut.value = answer.accelerator
    fallbackFrom.value = null
    try {
      await saveShortcut(answer.accelerator)
      saveFailed.value = false
    } catch {
      saveFailed.value = true
    }
    return answer
  }

  return { shortcut, status, fallbackFrom, saveFailed, allowLinks, hydrate, hydrateLinks, setAllowLinks, changeShortcut }
})
