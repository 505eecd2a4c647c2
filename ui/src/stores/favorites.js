// The favourites list. Every change is shown at once and then the whole list is saved; changes
// made while a save is outstanding are gathered into one more save of the list as it then is.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { saveFavorites } from '../bridge/index.js'

export const isTextList = (value) => Array.isArray(value) && value.every((v) => typeof v === 'string')

const withId = (id, favorite) => {
  const { id: _ignored, ...fields } = favorite ?? {}
  return { id, ...fields }
}

export const useFavoritesStore = defineStore('favorites', () => {
  const items = ref([])
  const saveFailed = ref(false)
  const unavailable = ref([])

  // The save loop: at most one save_favorites outstanding, `again` when the list changed meanwhile.
  const saving = { running: null, again: false }

  async function saveLoop() {
    try {
      do {
        saving.again = false
        const list = items.value.map((item) => ({ ...item }))
        try {
          const answer = await saveFavorites(list)
          saveFailed.value = false
          if (isTextList(answer)) unavailable.value = [...answer]
        } catch {
          saveFailed.value = true
        }
      } while (saving.again)
    } finally {
      saving.running = null
    }
  }

  function persist() {
    if (saving.running) {
      saving.again = true
      return saving.running
    }
    saving.running = saveLoop()
    return saving.running
  }

  function hydrate(list, unavailableIds = []) {
    items.value = Array.isArray(list) ? list.map((f) => ({ ...f })) : []
    unavailable.value = isTextList(unavailableIds) ? [...unavailableIds] : []
  }

  // The ids of favourites whose shortcut did not register, as the native half reports them.
  function replaceUnavailable(ids) {
    if (isTextList(ids)) unavailable.value = [...ids]
  }

  function add(favorite) {
    const record = withId(crypto.randomUUID(), favorite)
    items.value.push(record)
    persist()
    return { ...record }
  }

  function update(id, favorite) {
    const at = items.value.findIndex((f) => f.id === id)
    if (at === -1) return undefined
    items.value.splice(at, 1, withId(id, favorite))
    return persist()
  }

  function remove(id) {
    const at = items.value.findIndex((f) => f.id === id)
    if (at !== -1) items.value.splice(at, 1)
    return persist()
  }

  function move(id, index) {
    const at = items.value.findIndex((f) => f.id === id)
    if (at === -1) return undefined
    const [item] = items.value.splice(at, 1)
    const target = Math.min(Math.max(Math.trunc(Number(index)) || 0, 0), items.value.length)
    items.value.splice(target, 0, item)
    return persist()
  }

  return { items, saveFailed, unavailable, hydrate, replaceUnavailable, add, update, remove, move, persist }
})
