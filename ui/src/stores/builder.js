// The custom-roll editor: its text, label and mode, which favourite is being edited or added,
// and the last custom roll.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { saveLastCustom } from '../bridge/index.js'
import { stepDieInText, stepModifierInText, summarizeExpression } from '../builder/editing.js'

const rollModes = new Set(['normal', 'advantage', 'disadvantage'])

export const useBuilderStore = defineStore('builder', () => {
  const text = ref('')
  const mode = ref('normal')
  const label = ref('')
  const error = ref('')
  const editingId = ref(null)
  const adding = ref(false)
  const addReturn = ref(null)
  const lastCustom = ref(null)

  const summary = computed(() => summarizeExpression(text.value))

  function hydrateLastCustom(stored) {
    lastCustom.value = stored ? { ...stored } : null
  }

  async function rememberCustom(action) {
    const roll = { name: action.name, expression: action.expression, mode: action.mode }
    lastCustom.value = roll
    try {
      await saveLastCustom({ ...roll })
    } catch {
      // Kept for this run of the page; the next roll tries again.
    }
  }

  function setText(value) {
    text.value = value
    error.value = ''
    if (!summary.value.modeAllowed) mode.value = 'normal'
  }

  function apply(edit) {
    if (edit.ok) setText(edit.text)
    else error.value = edit.message
  }

  function addDie(faces) {
    apply(stepDieInText(text.value, faces, 1))
  }

  function stepDie(faces, step) {
    apply(stepDieInText(text.value, faces, step))
  }

  function stepModifier(step) {
    apply(stepModifierInText(text.value, step))
  }

  function setMode(wanted) {
    if (!rollModes.has(wanted)) return
    if (wanted === 'normal' || summary.value.modeAllowed) mode.value = wanted
  }

  function clear() {
    text.value = ''
    label.value = ''
    error.value = ''
    mode.value = 'normal'
  }

  function startEdit(favorite) {
    text.value = favorite.expression
    mode.value = favorite.mode
    label.value = ''
    error.value = ''
    editingId.value = favorite.id
  }

  function reset() {
    clear()
    editingId.value = null
    adding.value = false
  }

  function startAdd() {
    reset()
    adding.value = true
    addReturn.value = null
  }

  function takeAddReturn() {
    const taken = addReturn.value
    addReturn.value = null
    return taken
  }

  return {
    text, mode, label, error, editingId, adding, addReturn, lastCustom,
    summary,
    hydrateLastCustom, rememberCustom, setText, apply, addDie, stepDie, stepModifier, setMode, clear,
    startEdit, startAdd, reset, takeAddReturn,
  }
})
