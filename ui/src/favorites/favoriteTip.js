// The quick view's tip about the seeded Longsword is offered at start while that favourite is
// still among the stored ones; the quick view adds its own conditions, and the tip's × puts it
// away for the rest of the run.
export const seededFavoriteId = 'seed-longsword'

export const favoriteTipWanted = (list) => Array.isArray(list) && list.some((f) => f && f.id === seededFavoriteId)
