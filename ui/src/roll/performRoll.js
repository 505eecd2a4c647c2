// The one road of every roll in the page: roll the action with the engine and record the result.
import { rollExpression, dieRoller } from '../dice/notation.js'
import { useRollsStore } from '../stores/rolls.js'

export async function performRoll(action, roller = dieRoller) {
  const rolls = useRollsStore()
  rolls.rollStarted()
  try {
    const outcome = rollExpression(action, roller)
    if (!outcome.ok) return { kind: 'invalid', failure: outcome }
    rolls.recordResult(outcome.result)
    return { kind: 'rolled', result: outcome.result }
  } finally {
    rolls.rollEnded()
  }
}
