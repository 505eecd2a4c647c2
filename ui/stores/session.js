// The page's small shared state: the latest result and roll number, the view and its history,
// rolls in progress, requests from outside the page and the text for the screen reader.
import { defineStore } from 'pinia'

export const viewNames = Object.freeze(['quick', 'builder', 'favorites', 'settings', 'licenses', 'diagnostics'])

export const useSessionStore = defineStore('session', {
  state: () => ({
    last: null,
    rollCount: 0,
    view: 'quick',
    history: [],
    returnedFrom: null,
    rollsInProgress: 0,
    favoritesPage: 0,
    showFavoriteHint: false,
    spoken: { text: '', count: 0 },
    favoriteRequest: null,
    rollRequest: null,
    linkNotUnderstood: false,
    recordingShortcut: false,
    favoriteFormOpen: false,
  }),
  getters: {
    rolling: (state) => state.rollsInProgress > 0,
  },
  actions: {
    go(view) {
      this.history.push(this.view)
      this.view = view
      this.returnedFrom = null
    },
    back() {
      this.returnedFrom = this.view
      this.view = this.history.length ? this.history.pop() : 'quick'
    },
    home() {
      this.history = []
      this.view = 'quick'
      this.returnedFrom = null
    },
    requestFavoriteRoll(id) {
      this.favoriteRequest = { id, count: (this.favoriteRequest ? this.favoriteRequest.count : 0) + 1 }
      return this.favoriteRequest
    },
    requestRoll(expression) {
      this.rollRequest = { expression, count: (this.rollRequest ? this.rollRequest.count : 0) + 1 }
      return this.rollRequest
    },
    say(text) {
      this.spoken = { text: String(text), count: this.spoken.count + 1 }
    },
  },
})

export { useSessionStore as useSession }
