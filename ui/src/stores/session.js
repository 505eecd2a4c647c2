// The page's small shared state: requests from outside the page and the text for the screen reader.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

export const useSessionStore = defineStore('session', () => {
  const favoritesPage = ref(0)
  const showFavoriteHint = ref(false)
  const spoken = ref({ text: '', count: 0 })
  const favoriteRequest = ref(null)
  const rollRequest = ref(null)
  const linkNotUnderstood = ref(false)
  const recordingShortcut = ref(false)
  const favoriteFormOpen = ref(false)

  function requestFavoriteRoll(id) {
    favoriteRequest.value = { id, count: (favoriteRequest.value ? favoriteRequest.value.count : 0) + 1 }
    return favoriteRequest.value
  }

  function requestRoll(expression) {
    rollRequest.value = { expression, count: (rollRequest.value ? rollRequest.value.count : 0) + 1 }
    return rollRequest.value
  }

  function say(text) {
    spoken.value = { text: String(text), count: spoken.value.count + 1 }
  }

  return {
    favoritesPage, showFavoriteHint, spoken,
    favoriteRequest, rollRequest, linkNotUnderstood, recordingShortcut, favoriteFormOpen,
    requestFavoriteRoll, requestRoll, say,
  }
})
