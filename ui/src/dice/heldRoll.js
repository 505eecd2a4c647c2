// Decides which roll's result stays hidden ("Rolling…") until its dice rest.
// Events: rolled {roll, threeD, hasDice, diceInView, reducedMotion}, settled {roll},
// timedOut {roll}, unwatched, stopped.
export function nextHeldRoll(heldRoll, event) {
  switch (event.type) {
    case 'rolled':
      return event.threeD && event.hasDice && event.diceInView && !event.reducedMotion ? event.roll : null
    case 'settled':
    case 'timedOut':
      // A late event of an older roll changes nothing.
      return event.roll === heldRoll ? null : heldRoll
    case 'unwatched':
    case 'stopped':
      return null
    default:
      throw new Error(`Unknown reveal event: ${String(event.type)}`)
  }
}
