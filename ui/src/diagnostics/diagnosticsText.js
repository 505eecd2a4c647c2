// Texts of the diagnostics panel, built from the record that get_diagnostics answers.
export const notKnownYet = 'Not known yet'

export function formatRect(rect) {
  if (!rect) return notKnownYet
  return `${rect.x}, ${rect.y} · ${rect.width} × ${rect.height}`
}

const shortcutEndings = Object.freeze({
  registered: ' is active',
  conflict: ' is in use by another app',
  reserved: ' is used by the system',
})

export function shortcutSentence(status) {
  const ending = shortcutEndings[status && status.kind] || ' is not valid'
  return `Shortcut ${status ? status.accelerator : ''}${ending}`
}

export function lastLinkText(lastLink) {
  return lastLink ? `${lastLink.reason} · ${lastLink.length} bytes` : 'None'
}

// The rows of the description list, in order.
export function diagnosticRows(record) {
  return [
    ['System', `${record.platform} · Dicewick ${record.appVersion}`],
    ['Tray icon', formatRect(record.tray)],
    ['Monitor', formatRect(record.monitor)],
    ['Work area', formatRect(record.workArea)],
    ['Scale', record.scale === null || record.scale === undefined ? notKnownYet : String(record.scale)],
    ['Requested', `${record.requested[0]} × ${record.requested[1]}`],
    ['Placement', formatRect(record.placement)],
    ['Monitors', String(record.monitors.length)],
    ['Last link not understood', lastLinkText(record.lastLink)],
  ]
}

// The copied report: the record as received, indented by two spaces.
export const reportText = (record) => JSON.stringify(record, null, 2)
