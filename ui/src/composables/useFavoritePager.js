// The quick view's favourites, five to a page: the page shown, stepping between pages, and
// keeping the keyboard focus on the same row (or on a pager button) across a step.
import { computed, nextTick, watch } from 'vue'
import { useQuickViewStore } from '../stores/quickView.js'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { favoritePageCount, favoritesPerPage } from '../favorites/paging.js'

// list: the element holding the rows; previousButton, nextButton: the pager buttons.
export function useFavoritePager({ list, previousButton, nextButton }) {
  const quickView = useQuickViewStore()
  const announcer = useAnnouncerStore()
  const favorites = useFavoritesStore()

  const items = computed(() => favorites.items)
  const pageCount = computed(() => favoritePageCount(items.value.length))
  const page = computed(() => Math.min(quickView.favoritesPage, pageCount.value - 1))
  const shown = computed(() => items.value.slice(page.value * favoritesPerPage, page.value * favoritesPerPage + favoritesPerPage))

  // A list that got shorter leaves the stored page past its end: store the page actually shown.
  watch(
    page,
    (value) => {
      if (quickView.favoritesPage !== value) quickView.showFavoritesPage(value)
    },
    { immediate: true },
  )

  function rowMainButtons() {
    return list.value ? [...list.value.querySelectorAll('.favorite-row .favorite-main')] : []
  }

  // Focuses the row at index on the page shown, or the last one; false when there is none.
  function focusRow(index) {
    const buttons = rowMainButtons()
    const target = buttons[Math.min(index, buttons.length - 1)]
    if (target) target.focus()
    return !!target
  }

  const canStep = (step) => page.value + step >= 0 && page.value + step <= pageCount.value - 1

  async function changePage(step) {
    if (!canStep(step)) return false
    const count = pageCount.value
    const target = page.value + step
    const active = document.activeElement
    const pressed = step < 0 ? previousButton.value : nextButton.value
    const onPressed = !!pressed && active === pressed
    const rows = list.value ? [...list.value.querySelectorAll('.favorite-row')] : []
    const rowIndex = active ? rows.findIndex((row) => row.contains(active)) : -1

    quickView.showFavoritesPage(target)
    announcer.say(`Favorites, page ${target + 1} of ${count}`)
    await nextTick()
    if (rowIndex !== -1) {
      focusRow(rowIndex)
    } else if (onPressed && pressed.disabled) {
      const other = step < 0 ? nextButton.value : previousButton.value
      if (other) other.focus()
    }
    return true
  }

  return { items, pageCount, page, shown, focusRow, canStep, changePage }
}
