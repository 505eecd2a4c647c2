// Editing a builder text through the notation engine: adding and removing dice, stepping the
// modifier, and summing up what the text rolls. Every edit is written back and read again,
// so an edit that would break a notation limit is refused with the engine's own message.
import { compactExpression, isSingleD20, parseDiceExpression } from '../dice/notation.js'

// A blank text is an empty list of terms, not a failure.
export function parseOrEmpty(text) {
  const parsed = parseDiceExpression(text)
  if (parsed.ok) return parsed
  if (parsed.code === 'empty') return { ok: true, terms: [] }
  return { ok: false, message: parsed.message }
}

export function textFromTerms(terms) {
  if (terms.length === 0) return { ok: true, text: '' }
  const text = compactExpression(terms)
  const reread = parseDiceExpression(text)
  return reread.ok ? { ok: true, text } : { ok: false, message: reread.message }
}

const isPlainDie = (term, faces) => term.kind === 'dice' && term.sign === 1 && term.faces === faces && !term.rule

export function stepDieInText(text, faces, step) {
  const parsed = parseOrEmpty(text)
  if (!parsed.ok) return parsed
  const terms = parsed.terms.map((t) => ({ ...t }))
  const at = terms.findIndex((t) => isPlainDie(t, faces))

  if (step === -1) {
    if (at === -1) return { ok: true, text }
    if (terms[at].count === 1) terms.splice(at, 1)
    else terms[at].count -= 1
  } else if (at !== -1) {
    terms[at].count += 1
  } else {
    const lastDice = terms.findLastIndex((t) => t.kind === 'dice')
    terms.splice(lastDice + 1, 0, { kind: 'dice', sign: 1, count: 1, faces })
  }
  return textFromTerms(terms)
}

export function stepModifierInText(text, step) {
  const parsed = parseOrEmpty(text)
  if (!parsed.ok) return parsed
  let sum = step
  const terms = []
  for (const term of parsed.terms) {
    if (term.kind === 'number') sum += term.value
    else terms.push(term)
  }
  if (sum !== 0) terms.push({ kind: 'number', value: sum })
  return textFromTerms(terms)
}

export function summarizeExpression(text) {
  const parsed = parseOrEmpty(text)
  if (!parsed.ok) return { valid: false, quantities: [], modifier: 0, modeAllowed: false }
  const quantities = []
  let modifier = 0
  for (const term of parsed.terms) {
    if (term.kind === 'number') {
      modifier += term.value
    } else if (isPlainDie(term, term.faces)) {
      const entry = quantities.find((q) => q.faces === term.faces)
      if (entry) entry.count += term.count
      else quantities.push({ faces: term.faces, count: term.count })
    }
  }
  return { valid: true, quantities, modifier, modeAllowed: isSingleD20(parsed.terms) }
}
