// The latest result, how many rolls have been made, and how many are under way.
import { defineStore } from 'pinia'
import { computed, markRaw, ref } from 'vue'

export const useRollsStore = defineStore('rolls', () => {
  const last = ref(null)
  const rollCount = ref(0)
  const rollsInProgress = ref(0)

  const rolling = computed(() => rollsInProgress.value > 0)

  function rollStarted() {
    rollsInProgress.value += 1
  }

  function rollEnded() {
    rollsInProgress.value -= 1
  }

  // A result never changes once made, so it is kept as the very record (no reactive copy);
  // observers of rollCount read `last`, so it is set first.
  function recordResult(result) {
    last.value = markRaw(result)
    rollCount.value += 1
  }

  return { last, rollCount, rollsInProgress, rolling, rollStarted, rollEnded, recordResult }
})
