// The view shown, the views Back returns through, and the view just left (for putting the focus
// back where it was).
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const viewNames = Object.freeze(['quick', 'builder', 'favorites', 'settings', 'licenses', 'diagnostics'])

export const useNavigationStore = defineStore('navigation', () => {
  const view = ref('quick')
  const history = ref([])
  const returnedFrom = ref(null)

  function go(next) {
    history.value.push(view.value)
    view.value = next
    returnedFrom.value = null
  }

  function back() {
    returnedFrom.value = view.value
    view.value = history.value.length ? history.value.pop() : 'quick'
  }

  function home() {
    history.value = []
    view.value = 'quick'
    returnedFrom.value = null
  }

  return { view, history, returnedFrom, go, back, home }
})
