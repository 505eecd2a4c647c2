// The custom-roll editor: its text, label and mode, which favourite is being edited or added,
// and the last custom roll.
import { defineStore } from 'pinia'
import { saveLastCustom } from '../bridge/index.js'
import { stepDieInText, stepModifierInText, summarizeExpression } from '../builder/editing.js'

const rollModes = new Set(['normal', 'advantage', 'disadvantage'])

export const useBuilderStore = defineStore('builder', {
  state: () => ({
    text: '',
    mode: 'normal',
    label: '',
    error: '',
    editingId: null,
    adding: false,
    addReturn: null,
    lastCustom: null,
  }),
  getters: {
    summary: (state) => summarizeExpression(state.text),
  },
  actions: {
    hydrateLastCustom(lastCustom) {
      this.lastCustom = lastCustom ? { ...lastCustom } : null
    },
    async rememberCustom(action) {
      const roll = { name: action.name, expression: action.expression, mode: action.mode }
      this.lastCustom = roll
      try {
        await saveLastCustom({ ...roll })
      } catch {
        // Kept for this run of the page; the next roll tries again.
      }
    },
    setText(text) {
      this.text = text
      this.error = ''
      if (!this.summary.modeAllowed) this.mode = 'normal'
    },
    apply(edit) {
      if (edit.ok) this.setText(edit.text)
      else this.error = edit.message
    },
    addDie(faces) {
      this.apply(stepDieInText(this.text, faces, 1))
    },
    stepDie(faces, step) {
      this.apply(stepDieInText(this.text, faces, step))
    },
    stepModifier(step) {
      this.apply(stepModifierInText(this.text, step))
    },
    setMode(mode) {
      if (!rollModes.has(mode)) return
      if (mode === 'normal' || this.summary.modeAllowed) this.mode = mode
    },
    clear() {
      this.text = ''
      this.label = ''
      this.error = ''
      this.mode = 'normal'
    },
    startEdit(favorite) {
      this.text = favorite.expression
      this.mode = favorite.mode
      this.label = ''
      this.error = ''
      this.editingId = favorite.id
    },
    startAdd() {
      this.reset()
      this.adding = true
      this.addReturn = null
    },
    reset() {
      this.clear()
      this.editingId = null
      this.adding = false
    },
    takeAddReturn() {
      const taken = this.addReturn
      this.addReturn = null
      return taken
    },
  },
})
