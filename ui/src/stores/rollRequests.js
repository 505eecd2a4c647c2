// Rolls asked for from outside the page (a favourite's global shortcut, a roll link) on their way
// to the quick view, and whether the last link was one the page did not understand.
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useRollRequestsStore = defineStore('rollRequests', () => {
  const favoriteRequest = ref(null)
  const rollRequest = ref(null)
  const linkNotUnderstood = ref(false)

  // Numbered, so that two equal requests in a row are two changes.
  function requestFavoriteRoll(id) {
    favoriteRequest.value = { id, count: (favoriteRequest.value ? favoriteRequest.value.count : 0) + 1 }
    return favoriteRequest.value
  }

  function requestRoll(expression) {
    rollRequest.value = { expression, count: (rollRequest.value ? rollRequest.value.count : 0) + 1 }
    return rollRequest.value
  }

  // Each clears the request only while it is still the given one, never a newer one.
  function clearFavoriteRequest(request) {
    if (favoriteRequest.value === request) favoriteRequest.value = null
  }

  function clearRollRequest(request) {
    if (rollRequest.value === request) rollRequest.value = null
  }

  function reportLinkNotUnderstood() {
    linkNotUnderstood.value = true
  }

  function clearLinkNotUnderstood() {
    linkNotUnderstood.value = false
  }

  return {
    favoriteRequest,
    rollRequest,
    linkNotUnderstood,
    requestFavoriteRoll,
    requestRoll,
    clearFavoriteRequest,
    clearRollRequest,
    reportLinkNotUnderstood,
    clearLinkNotUnderstood,
  }
})
