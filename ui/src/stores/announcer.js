// Short texts for the screen reader, read out through the page's live region; each is numbered,
// so that a repeated text is a change and is read again.
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useAnnouncerStore = defineStore('announcer', () => {
  const spoken = ref({ text: '', count: 0 })

  function say(text) {
    spoken.value = { text: String(text), count: spoken.value.count + 1 }
  }

  return { spoken, say }
})
