// The open-source notices, a module of their own that the page fetches only when the notices
// view first needs it. A failed fetch is forgotten, so the next attempt fetches again.
let pending = null
let loaded = null

export function loadNotices() {
  if (!pending) {
    pending = import('virtual:dicewick-notices')
      .then((module) => {
        loaded = module.default
        return loaded
      })
      .catch((error) => {
        pending = null
        throw error
      })
  }
  return pending
}

// The notices when they are already here, so a view opened again shows them at once.
export const cachedNotices = () => loaded
