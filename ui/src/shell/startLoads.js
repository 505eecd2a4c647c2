// The start's first commands: the stored state and the shortcut's status. The page's entry sends
// them before it builds the app, so the native side answers while the page mounts; a start that
// finds none sent (an app mounted on its own, a second mount) sends its own.
import { loadState, getShortcutStatus } from '../bridge/commands.js'

let sent = null

const sendBoth = () => Promise.allSettled([loadState(), getShortcutStatus()])

export function sendStartLoads() {
  sent ??= sendBoth()
}

// Each start takes the loads once: a later mount asks the native side afresh.
export function takeStartLoads() {
  const loads = sent ?? sendBoth()
  sent = null
  return loads
}
