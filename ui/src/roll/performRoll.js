// The one road of every roll in the page: roll the action with the engine and record the result.
import { rollExpression, dieRoller } from '../dice/notation.js'
import { markRaw } from 'vue'
import { useSessionStore } from '../stores/session.js'

export async function performRoll(action, roller = dieRoller) {
  const session = useSessionStore()
  session.rollsInProgress += 1
  try {
    const outcome = rollExpression(action, roller)
    if (!outcome.ok) return { kind: 'invalid', failure: outcome }
    // A result never changes once made, so it is kept as the very record (no reactive copy);
    // observers of rollCount read `last`, so it is set first.
    session.last = markRaw(outcome.result)
    session.rollCount += 1
    return { kind: 'rolled', result: outcome.result }
  } finally {
    session.rollsInProgress -= 1
  }
}
