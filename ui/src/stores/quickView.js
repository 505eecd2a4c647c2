// What the quick view keeps between its visits: the favourites page shown and whether the
// favourites tip shows.
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useQuickViewStore = defineStore('quickView', () => {
  const favoritesPage = ref(0)
  const showFavoriteHint = ref(false)

  function showFavoritesPage(index) {
    favoritesPage.value = index
  }

  function hydrateFavoriteHint(wanted) {
    showFavoriteHint.value = wanted === true
  }

  function dismissFavoriteHint() {
    showFavoriteHint.value = false
  }

  return { favoritesPage, showFavoriteHint, showFavoritesPage, hydrateFavoriteHint, dismissFavoriteHint }
})
