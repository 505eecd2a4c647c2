// Every view of the popover: its title in the header and the page it shows. A view whose page
// has not been written yet has no component and shows an empty panel. The quick view comes with
// the page's own script; the others are separate scripts, fetched when first shown or when the
// page has time to spare (prefetchViews).
import { defineAsyncComponent } from 'vue'
import QuickView from '../views/QuickView.vue'

// Each async view and the loader of its script.
const lazyViews = new Map()

function lazyView(load) {
  const component = defineAsyncComponent(load)
  lazyViews.set(component, load)
  return component
}

const BuilderView = lazyView(() => import('../views/BuilderView.vue'))
const ManageFavorites = lazyView(() => import('../views/ManageFavorites.vue'))
const SettingsView = lazyView(() => import('../views/SettingsView.vue'))
const LicensesView = lazyView(() => import('../views/LicensesView.vue'))
const DiagnosticsPanel = lazyView(() => import('../views/DiagnosticsPanel.vue'))

export const viewTable = Object.freeze({
  quick: { title: 'Dicewick', component: QuickView },
  builder: { title: 'Custom roll', component: BuilderView },
  favorites: { title: 'Favorites', component: ManageFavorites },
  settings: { title: 'Settings', component: SettingsView },
  licenses: { title: 'Third-party licenses', component: LicensesView },
  diagnostics: { title: 'Diagnostics', component: DiagnosticsPanel },
})

// The builder is titled for what it does while it makes a new favourite.
export const addingFavoriteTitle = 'New favorite'

// Fetches every async view. Once its script is here, the component's own loader (__asyncLoader,
// which Vue keeps on every async component) takes it in, so the view is drawn at once when first
// shown. A failed fetch leaves the component untouched: its first showing fetches again.
export function loadViews() {
  return Promise.all([...lazyViews].map(([component, load]) => load().then(() => component.__asyncLoader())))
}
