// Turning the favourite form's fields into a favourite, checking them in a fixed order so that
// the first problem the user has to fix is the one shown.
import { isSingleD20, notationLimits, parseDiceExpression } from '../dice/notation.js'
import { cutToLength } from '../text/cut.js'

export const favoriteNameMaxLength = 36
export const followUpMaxLength = notationLimits.length
export const favoriteShortcutLimit = 20

export const favoriteFormMessages = Object.freeze({
  noName: 'Give this favorite a name.',
  criticalWithoutDamage: 'Add follow-up damage to use critical damage.',
})

// Whether an expression is one plain d20 (the only roll with a mode and a critical).
export function expressionIsSingleD20(expression) {
  const parsed = parseDiceExpression(expression)
  return parsed.ok && isSingleD20(parsed.terms)
}

// fields: { expression, mode, name, damage, critical, shortcut } as the form holds them.
// Answers { ok: true, favorite } or { ok: false, message }.
export function buildFavorite(fields) {
  const expression = String(fields.expression ?? '')
  const parsed = parseDiceExpression(expression)
  if (!parsed.ok) return { ok: false, message: parsed.message }

  const name = cutToLength(String(fields.name ?? '').trim(), favoriteNameMaxLength)
  if (name === '') return { ok: false, message: favoriteFormMessages.noName }

  const single = isSingleD20(parsed.terms)
  const favorite = { name, expression: expression.trim(), mode: single ? fields.mode : 'normal' }

  const followUps = [
    { key: 'damage', label: 'Follow-up damage', text: String(fields.damage ?? '').trim() },
    { key: 'critical', label: 'Critical damage', text: single ? String(fields.critical ?? '').trim() : '' },
  ]
  for (const followUp of followUps) {
    if (followUp.text === '') continue
    const check = parseDiceExpression(followUp.text)
    if (!check.ok) return { ok: false, message: `${followUp.label}: ${check.message}` }
    favorite[followUp.key] = followUp.text
  }
  if (favorite.critical && !favorite.damage) return { ok: false, message: favoriteFormMessages.criticalWithoutDamage }

  const shortcut = String(fields.shortcut ?? '')
  if (shortcut !== '') favorite.shortcut = shortcut
  return { ok: true, favorite }
}

// Only the first favourites with a shortcut keep it; the native half ignores the rest.
// A new favourite goes to the end of the list, an edited one keeps its place.
export function shortcutWouldBeIgnored(items, editingId) {
  const at = editingId ? items.findIndex((f) => f.id === editingId) : -1
  const before = at === -1 ? items : items.slice(0, at)
  return before.filter((f) => typeof f.shortcut === 'string' && f.shortcut !== '').length >= favoriteShortcutLimit
}

export const shortcutLimitText =
  `Only the first ${favoriteShortcutLimit} favorites with a shortcut keep theirs. ` +
  'This one would not work until another is cleared.'
