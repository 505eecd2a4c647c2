// Dice notation: parsing texts such as "4d6dl1+2" into terms, and writing terms back as text.

export const supportedFaces = Object.freeze([2, 3, 4, 6, 8, 10, 12, 20, 100])
export const buttonFaces = Object.freeze([4, 6, 8, 10, 12, 20, 100])

export const notationLimits = Object.freeze({
  length: 120,
  terms: 20,
  dice: 100,
  number: 100_000_000,
})

export const notationMessages = Object.freeze({
  empty: 'Enter a dice expression, for example 2d6+3.',
  too_long: 'Use 120 characters or fewer.',
  syntax: 'Use dice and whole numbers, for example 4d6dl1+2.',
  too_many_terms: 'Use 20 terms or fewer.',
  unsupported_die: 'Use d2, d3, d4, d6, d8, d10, d12, d20 or d100.',
  bad_count: 'Roll at least one of each die.',
  too_many_dice: 'Roll up to 100 dice at once.',
  bad_keep_drop: 'Keep or drop a valid number of dice.',
  modifier_too_large: 'Use a smaller modifier.',
  mode_not_allowed: 'Advantage and disadvantage apply to one d20.',
})

export function notationFailure(code) {
  return { ok: false, code, message: notationMessages[code] }
}

// The white space that is trimmed and removed: ASCII controls and space, plus the Unicode
// spaces a keyboard or a paste can bring in (no-break, typographic and ideographic spaces, BOM).
const SPACE = '\\t\\n\\v\\f\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff'
const TRIM = new RegExp(`^[${SPACE}]+|[${SPACE}]+$`, 'g')
const ANY_SPACE = new RegExp(`[${SPACE}]`, 'g')
const DASHES = /[\u2212\u2013\u2014]/g

const DICE_TERM = /^([0-9]*)d([0-9]+)(?:(kh|kl|dh|dl)([0-9]+))?$/
const NUMBER_TERM = /^[0-9]+$/

const FACES = new Set(supportedFaces)
const NUMBER_LIMIT = BigInt(notationLimits.number)

// Digit strings may be arbitrarily long; BigInt keeps every comparison exact.
const whole = (digits) => BigInt(digits === '' ? '1' : digits)

export function parseDiceExpression(text) {
  const trimmed = String(text ?? '').replace(TRIM, '')
  if (trimmed.length > notationLimits.length) return notationFailure('too_long')
  const normalised = trimmed.toLowerCase().replace(DASHES, '-').replace(ANY_SPACE, '')
  if (normalised === '') return notationFailure('empty')

  const terms = []
  let diceTotal = 0n
  for (const rawPiece of normalised.split(/(?=[+-])/)) {
    const sign = rawPiece.startsWith('-') ? -1 : 1
    const piece = rawPiece.startsWith('-') || rawPiece.startsWith('+') ? rawPiece.slice(1) : rawPiece

    const dice = DICE_TERM.exec(piece)
    if (dice) {
      const [, countDigits, facesDigits, rule, limitDigits] = dice
      const count = whole(countDigits)
      const faces = BigInt(facesDigits)
      if (faces > 100n || !FACES.has(Number(faces))) return notationFailure('unsupported_die')
      if (count === 0n) return notationFailure('bad_count')
      const term = { kind: 'dice', sign, count: Number(count), faces: Number(faces) }
      if (rule) {
        const limit = BigInt(limitDigits)
        const dropsAll = (rule === 'dh' || rule === 'dl') && limit === count
        if (limit === 0n || limit > count || dropsAll) return notationFailure('bad_keep_drop')
        term.rule = rule
        term.limit = Number(limit)
      }
      terms.push(term)
      diceTotal += count
      continue
    }

    if (NUMBER_TERM.test(piece)) {
      const value = BigInt(piece)
      if (value > NUMBER_LIMIT) return notationFailure('modifier_too_large')
      const signed = sign * Number(value)
      terms.push({ kind: 'number', value: signed === 0 ? 0 : signed })
      continue
    }

    return notationFailure('syntax')
  }

  if (terms.length > notationLimits.terms) return notationFailure('too_many_terms')
  if (diceTotal > BigInt(notationLimits.dice)) return notationFailure('too_many_dice')
  return { ok: true, terms }
}

const isNegative = (term) => (term.kind === 'number' ? term.value < 0 : term.sign === -1)

export function termText(term) {
  if (term.kind === 'number') return String(Math.abs(term.value))
  const rule = term.rule ? `${term.rule}${term.limit}` : ''
  return `${term.count}d${term.faces}${rule}`
}

export function compactExpression(terms) {
  return terms
    .map((term, i) => {
      if (i === 0) return (isNegative(term) ? '-' : '') + termText(term)
      return (isNegative(term) ? '-' : '+') + termText(term)
    })
    .join('')
}

export function displayExpression(terms) {
  return terms
    .map((term, i) => {
      if (i === 0) return (isNegative(term) ? '-' : '') + termText(term)
      return (isNegative(term) ? '- ' : '+ ') + termText(term)
    })
    .join(' ')
}

// Advantage, disadvantage and natural 20s and 1s only make sense for exactly one plain d20.
export function isSingleD20(terms) {
  const dice = terms.filter((t) => t.kind === 'dice')
  if (dice.length !== 1) return false
  const [d] = dice
  return d.sign === 1 && d.count === 1 && d.faces === 20 && !d.rule
}
