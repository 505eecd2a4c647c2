// Whether a shortcut recorder is waiting for keys: rolls from outside the page are dropped
// meanwhile, and hiding the popover ends the recording.
import { defineStore } from 'pinia'
import { ref } from 'vue'

export const useShortcutRecorderStore = defineStore('shortcutRecorder', () => {
  const recording = ref(false)

  function startRecording() {
    recording.value = true
  }

  function stopRecording() {
    recording.value = false
  }

  return { recording, startRecording, stopRecording }
})
