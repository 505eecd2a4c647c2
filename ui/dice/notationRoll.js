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

export function rollExpression(action, roller = dieRoller) {
  const parsed = parseDiceExpression(action.expression)
  if (!parsed.ok) return parsed
  const { terms } = parsed
  const single = isSingleD20(terms)
  const mode = action.mode
  if (!MODES.has(mode) || (mode !== 'normal' && !single)) return notationFailure('mode_not_allowed')

  const dice = []
  let modifier = 0
  for (const term of terms) {
    if (term.kind === 'number') {
      modifier += term.value
      continue
    }
    const draws = mode === 'normal' ? term.count : 2
    const values = []
    for (let i = 0; i < draws; i++) values.push(roller.face(term.faces))
    let kept
    if (mode === 'normal') {
      kept = keptFlags(values, term)
    } else {
      const picked = pickExtremes(values, 1, mode === 'advantage')
      kept = values.map((_, i) => picked.has(i))
    }
    values.forEach((value, i) => dice.push({ faces: term.faces, value, sign: term.sign, kept: kept[i] }))
  }

  let total = modifier
  for (const die of dice) if (die.kept) total += die.sign * die.value

  const keptValues = dice.filter((d) => d.kept).map((d) => d.value)
  return {
    ok: true,
    result: {
      action,
      display: displayExpression(terms),
      mode,
      dice,
      modifier,
      total,
      keptNaturalTwenty: single && keptValues.includes(20),
      keptNaturalOne: single && keptValues.includes(1),
    },
  }
}
