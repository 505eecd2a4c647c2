// Reading the answer of take_pending_roll into a request the page can act on.

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v)

// {kind: 'favorite', id, source} | {kind: 'roll', expression} | {kind: 'not_understood'} | null
export function readPendingRoll(answer) {
  if (!isRecord(answer)) return null
  if (answer.kind === 'favorite') {
    if (typeof answer.id !== 'string') return null
    if (answer.source !== 'shortcut' && answer.source !== 'link') return null
    return { kind: 'favorite', id: answer.id, source: answer.source }
  }
  if (answer.kind === 'roll') {
    return typeof answer.expression === 'string' ? { kind: 'roll', expression: answer.expression } : null
  }
  if (answer.kind === 'not_understood') return { kind: 'not_understood' }
  return null
}

// Only a favourite from its global shortcut is taken while roll links are switched off.
export function passesLinkSwitch(request, allowLinks) {
  return (request.kind === 'favorite' && request.source === 'shortcut') || allowLinks === true
}
