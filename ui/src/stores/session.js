// The page's small shared state: requests from outside the page and the text for the screen reader.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

export const useSessionStore = defineStore('session', () => {
  const favoritesPage = ref(0)
  const showFavoriteHint = ref(false)
  const spoken = ref({ text: '', count: 0 })

  function say(text) {
    spoken.value = { text: String(text), count: spoken.value.count + 1 }
  }

  return {
    favoritesPage, showFavoriteHint, spoken,
    say,
  }
})
