// The roll actions of each roll source, and the follow-up damage roll.
import { performRoll } from './performRoll.js'
import { useRollsStore } from '../stores/rolls.js'

export function dieAction(faces) {
  return { name: '', expression: `1d${faces}`, mode: 'normal' }
}

// A favourite's roll; `mode` overrides the favourite's own for its "Adv" and "Dis" buttons.
export function favoriteAction(favorite, mode = favorite.mode) {
  const action = { name: favorite.name, expression: favorite.expression, mode }
  if (favorite.damage) action.damage = favorite.damage
  if (favorite.critical) action.critical = favorite.critical
  return action
}

export function lastCustomAction(lastCustom) {
  return { name: lastCustom.name, expression: lastCustom.expression, mode: lastCustom.mode }
}

export function builderAction(label, text, mode) {
  return { name: String(label).trim(), expression: text, mode }
}

export function requestAction(expression) {
  return { name: '', expression, mode: 'normal' }
}

// A reroll rolls the very same action again, follow-ups included.
export function rerollAction(last) {
  return last ? last.action : null
}

// Which follow-up the last result offers: null, "normal" (the damage text) or "critical".
export function followUpKind(last, { resultHidden = false } = {}) {
  if (!last || !last.action.damage || resultHidden) return null
  if (last.keptNaturalTwenty && last.action.critical) return 'critical'
  return 'normal'
}

export function followUpAction(action, kind) {
  const expression = kind === 'critical' ? action.critical : action.damage
  const word = kind === 'critical' ? 'critical damage' : 'damage'
  return { name: action.name ? `${action.name} ${word}` : word, expression: expression || '', mode: 'normal' }
}

// Rolls the follow-up of the last result; answers null when there is nothing to roll.
export async function rollFollowUp(kind, roller) {
  const rolls = useRollsStore()
  if (!kind || !rolls.last || rolls.rollsInProgress > 0) return null
  const action = followUpAction(rolls.last.action, kind)
  if (!action.expression) return null
  return performRoll(action, roller)
}
