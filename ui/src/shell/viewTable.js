// Every view of the popover: its title in the header and the page it shows. A view whose page
// has not been written yet has no component and shows an empty panel.
import QuickView from '../views/QuickView.vue'
import BuilderView from '../views/BuilderView.vue'
import ManageFavorites from '../views/ManageFavorites.vue'
import SettingsView from '../views/SettingsView.vue'
import LicensesView from '../views/LicensesView.vue'
import DiagnosticsPanel from '../views/DiagnosticsPanel.vue'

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
