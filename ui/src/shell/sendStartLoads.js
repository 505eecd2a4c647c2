// Imported first by the entry: its body runs before the rest of the page's modules, so the
// first commands leave before Vue and the app are evaluated and mounted.
import { sendStartLoads } from './startLoads.js'

sendStartLoads()
