// The open-source notices, a module of their own that the page fetches only when the notices
// view first needs it. A failed fetch is forgotten, so the next attempt fetches again.
let pending = null

export function loadNotices() {
  if (!pending) {
    pending = import('virtual:dicewick-notices')
      .then((module) => module.default)
      .catch((error) => {
        pending = null
        throw error
      })
  }
  return pending
}
