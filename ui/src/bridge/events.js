// The four native events, all addressed to the window "popover". Each wrapper hands the
// handler the payload only and resolves with the unsubscribe function.
import { listen } from './core.js'

export const nativeEvents = Object.freeze([
  'navigate',
  'popover-visibility',
  'pending-roll',
  'favorite-shortcuts-unavailable',
])

export const onNavigate = (handler) => listen('navigate', handler)
export const onPopoverVisibility = (handler) => listen('popover-visibility', handler)
export const onPendingRoll = (handler) => listen('pending-roll', handler)
export const onFavoriteShortcutsUnavailable = (handler) => listen('favorite-shortcuts-unavailable', handler)
