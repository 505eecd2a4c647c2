// The one line under the main shortcut in the settings panel: the first problem that applies.
import { displayAccelerator, shortcutProblemMessage } from './accelerators.js'

export const downloadFailedText = 'Could not open the download page.'

// lastAttempt: the status answered for the shortcut last recorded in the panel, or null.
export function mainShortcutMessage({ downloadFailed, lastAttempt, status, fallbackFrom, shortcut }) {
  if (downloadFailed) return downloadFailedText
  if (lastAttempt) return shortcutProblemMessage(lastAttempt, true)
  if (status?.kind === 'conflict') {
    return `${displayAccelerator(status.accelerator)} is in use by another app. Choose another shortcut, or use the tray icon.`
  }
  if (fallbackFrom) {
    return `${displayAccelerator(fallbackFrom)} could not be registered. ${displayAccelerator(shortcut)} is active for now.`
  }
  return ''
}
