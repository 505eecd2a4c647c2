// The page's small shared state: the latest result and roll number, rolls in progress, requests from outside the page and the text for the screen reader.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

export const useSessionStore = defineStore('session', () => {
  const last = ref(null)
  const rollCount = ref(0)
  const rollsInProgress = ref(0)
  const favoritesPage = ref(0)
  const showFavoriteHint = ref(false)
  const spoken = ref({ text: '', count: 0 })
  const favoriteRequest = ref(null)
  const rollRequest = ref(null)
  const linkNotUnderstood = ref(false)
  const recordingShortcut = ref(false)
  const favoriteFormOpen = ref(false)

  const rolling = computed(() => rollsInProgress.value > 0)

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
    last, rollCount, rollsInProgress, favoritesPage, showFavoriteHint, spoken,
    favoriteRequest, rollRequest, linkNotUnderstood, recordingShortcut, favoriteFormOpen,
    rolling,
    requestFavoriteRoll, requestRoll, say,
  }
})
