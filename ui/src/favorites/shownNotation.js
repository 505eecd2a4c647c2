// A favourite's expression as the lists show it. A favourite stored by an older build may no
// longer parse: it still shows what it holds.
import { displayExpression, parseDiceExpression } from '../dice/notation.js'

export function shownNotation(expression) {
  const parsed = parseDiceExpression(expression)
  return parsed.ok ? displayExpression(parsed.terms) : String(expression)
}
