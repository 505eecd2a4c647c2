// The custom-roll editor: its text, label and mode, which favourite is being edited or added
// (and whether its form is open), and the last custom roll.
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
  // While the favourite form exists, rolls asked for from outside the page are dropped.
  const favoriteFormOpen = ref(false)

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

  function setLabel(value) {
    label.value = value
  }

  function showError(message) {
    error.value = message
  }

  function clearError() {
    error.value = ''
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

  // Ends the edit or the add of a favourite; an add leaves what became of it ({ saved: id } or
  // 'cancelled') for the view it returns to.
  function finishFavorite(outcome) {
    if (adding.value) addReturn.value = outcome
    reset()
  }

  function favoriteFormOpened() {
    favoriteFormOpen.value = true
  }

  function favoriteFormClosed() {
    favoriteFormOpen.value = false
  }

  function takeAddReturn() {
    const taken = addReturn.value
    addReturn.value = null
    return taken
  }

  return {
    text, mode, label, error, editingId, adding, addReturn, lastCustom, favoriteFormOpen,
    summary,
    hydrateLastCustom, rememberCustom, setText, setLabel, showError, clearError, apply, addDie, stepDie,
    stepModifier, setMode, clear, startEdit, startAdd, reset, finishFavorite, favoriteFormOpened,
    favoriteFormClosed, takeAddReturn,
  }
})
