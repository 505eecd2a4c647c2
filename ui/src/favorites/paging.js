// Favourites are shown five to a page; the digit keys 1 to 5 roll the rows of the page shown.
export const favoritesPerPage = 5

export const favoritePageCount = (n) => Math.max(1, Math.ceil(n / favoritesPerPage))
export const favoritePageOf = (index) => Math.floor(index / favoritesPerPage)
export const favoriteKeyHint = (index) => (index % favoritesPerPage) + 1
