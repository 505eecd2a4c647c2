// Rolling a roll action into a finished result.
import { parseDiceExpression, displayExpression, isSingleD20, notationFailure } from './notationParse.js'
import { dieRoller } from './notationDraw.js'

// Indices of the n highest (or lowest) values; among equal values the die drawn first wins.
export function pickExtremes(values, n, highest) {
  const order = values
    .map((value, index) => ({ value, index }))
    .sort((a, b) => (a.value === b.value ? a.index - b.index : highest ? b.value - a.value : a.value - b.value))
  return new Set(order.slice(0, n).map((p) => p.index))
}

export function keptFlags(values, term) {
  if (!term.rule) return values.map(() => true)
  const highest = term.rule === 'kh' || term.rule === 'dh'
  const picked = pickExtremes(values, term.limit, highest)
  const keeps = term.rule === 'kh' || term.rule === 'kl'
  return values.map((_, i) => (keeps ? picked.has(i) : !picked.has(i)))
}

const MODES = new Set(['normal', 'advantage', 'disadvantage'])

// What a roll needs from its expression text, kept for the texts rolled last: rolls repeat (a
// reroll, a favourite, a hot key), and parsing costs more than drawing the dice. Parsing is pure,
// so a kept entry is exactly what parsing again would give; the terms never leave this module.
const PARSED_KEPT = 64
const parsedTexts = new Map()

function parsedForRoll(expression) {
  const text = String(expression ?? '')
  let entry = parsedTexts.get(text)
  if (!entry) {
    const parsed = parseDiceExpression(text)
    entry = parsed.ok
      ? { ok: true, terms: parsed.terms, single: isSingleD20(parsed.terms), display: displayExpression(parsed.terms) }
      : parsed
    if (parsedTexts.size >= PARSED_KEPT) parsedTexts.clear()
    parsedTexts.set(text, entry)
  }
  return entry.ok ? entry : { ...entry }
}

export function rollExpression(action, roller = dieRoller) {
  const parsed = parsedForRoll(action.expression)
  if (!parsed.ok) return parsed
  const { terms, single } = parsed
  const mode = action.mode
  if (!MODES.has(mode) || (mode !== 'normal' && !single)) return notationFailure('mode_not_allowed')

  const dice = []
  let modifier = 0
  let total = 0
  let keptTwenty = false
  let keptOne = false
  for (const term of terms) {
    if (term.kind === 'number') {
      modifier += term.value
      continue
    }
    const { faces, sign } = term
    if (mode === 'normal' && !term.rule) {
      // Every die counts: no second pass over the values.
      for (let i = 0; i < term.count; i++) {
        const value = roller.face(faces)
        dice.push({ faces, value, sign, kept: true })
        total += sign * value
        if (value === 20) keptTwenty = true
        else if (value === 1) keptOne = true
      }
      continue
    }
    const draws = mode === 'normal' ? term.count : 2
    const values = new Array(draws)
    for (let i = 0; i < draws; i++) values[i] = roller.face(faces)
    let kept = null
    if (mode !== 'normal') {
      const picked = pickExtremes(values, 1, mode === 'advantage')
      kept = values.map((_, i) => picked.has(i))
    } else if (term.rule) {
      kept = keptFlags(values, term)
    }
    for (let i = 0; i < draws; i++) {
      const value = values[i]
      const counts = kept === null || kept[i]
      dice.push({ faces, value, sign, kept: counts })
      if (!counts) continue
      total += sign * value
      if (value === 20) keptTwenty = true
      else if (value === 1) keptOne = true
    }
  }

  return {
    ok: true,
    result: {
      action,
      display: parsed.display,
      mode,
      dice,
      modifier,
      total: modifier + total,
      keptNaturalTwenty: single && keptTwenty,
      keptNaturalOne: single && keptOne,
    },
  }
}
