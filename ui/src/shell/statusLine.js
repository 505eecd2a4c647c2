// The one-line status bar: every message that applies, in a fixed order, joined by a space.

export const statusMessages = Object.freeze({
  saveFailed: "Couldn't save your last change. It is kept until you quit.",
  loadFailed: "Couldn't load saved data.",
  recovered: 'Some saved data could not be read and was reset.',
  linkNotUnderstood: 'Dicewick did not understand that link.',
})

export function statusText({ saveFailed = false, loadFailed = false, recovered = false, linkNotUnderstood = false, notice = '' }) {
  const parts = []
  if (saveFailed) parts.push(statusMessages.saveFailed)
  if (loadFailed) parts.push(statusMessages.loadFailed)
  else if (recovered) parts.push(statusMessages.recovered)
  if (linkNotUnderstood) parts.push(statusMessages.linkNotUnderstood)
  if (notice) parts.push(notice)
  return parts.join(' ')
}
