// The page's optional pieces: stores, services and views that arrive with their own features.
// Each is looked up by the file and export name below; one that does not exist yet is simply
// absent, and the shell works with what exists. To plug a piece in, create the file with that
// export; nothing else needs to change.

const storeModules = import.meta.glob(
  [
    '../stores/favorites.js',
    '../stores/builder.js',
    '../stores/settings.js',
    '../stores/appearance.js',
    '../stores/dice.js',
    '../stores/share.js',
    '../stores/updates.js',
    '../stores/sounds.js',
  ],
  { eager: true },
)

const serviceModules = import.meta.glob(
  [
    '../sounds/index.js',
    '../picker/guard.js',
    '../dice/diceBox.js',
    '../dice/diceRenderer.js',
    '../dice/throwController.js',
    '../perf/perfRun.js',
  ],
  { eager: true },
)

const viewModules = import.meta.glob(
  [
    '../views/QuickView.vue',
    '../views/BuilderView.vue',
    '../views/ManageFavorites.vue',
    '../views/SettingsView.vue',
    '../views/LicensesView.vue',
    '../views/DiagnosticsPanel.vue',
    '../views/DieArt.vue',
  ],
  { eager: true },
)

export const storeSources = Object.freeze({
  favorites: ['../stores/favorites.js', 'useFavoritesStore'],
  builder: ['../stores/builder.js', 'useBuilderStore'],
  settings: ['../stores/settings.js', 'useSettingsStore'],
  appearance: ['../stores/appearance.js', 'useAppearanceStore'],
  dice: ['../stores/dice.js', 'useDiceStore'],
  share: ['../stores/share.js', 'useShareStore'],
  updates: ['../stores/updates.js', 'useUpdatesStore'],
  sounds: ['../stores/sounds.js', 'useSoundsStore'],
})

export const serviceSources = Object.freeze({
  createRollSounds: ['../sounds/index.js', 'createRollSounds'],
  soundPlayer: ['../sounds/index.js', 'soundPlayer'],
  naturalKind: ['../sounds/index.js', 'naturalKind'],
  closePicker: ['../picker/guard.js', 'closePicker'],
  createDiceBox: ['../dice/diceBox.js', 'createDiceBox'],
  createDiceRenderer: ['../dice/diceRenderer.js', 'createDiceRenderer'],
  createThrowController: ['../dice/throwController.js', 'createThrowController'],
  runPerfReport: ['../perf/perfRun.js', 'runPerfReport'],
})

export const viewSources = Object.freeze({
  quick: '../views/QuickView.vue',
  builder: '../views/BuilderView.vue',
  favorites: '../views/ManageFavorites.vue',
  settings: '../views/SettingsView.vue',
  licenses: '../views/LicensesView.vue',
  diagnostics: '../views/DiagnosticsPanel.vue',
  DieArt: '../views/DieArt.vue',
})

function pick(modules, [path, name]) {
  const mod = modules[path]
  return mod && mod[name] !== undefined ? mod[name] : null
}

// Everything App needs from outside the shell. Tests provide their own set.
export function defaultShellServices() {
  const stores = {}
  for (const [id, source] of Object.entries(storeSources)) {
    const use = pick(storeModules, source)
    stores[id] = typeof use === 'function' ? use : null
  }
  const services = {}
  for (const [name, source] of Object.entries(serviceSources)) services[name] = pick(serviceModules, source)
  const views = {}
  for (const [name, path] of Object.entries(viewSources)) views[name] = pick(viewModules, [path, 'default'])
  return { stores, ...services, views }
}
