// ESLint for the page and the JavaScript around it (tests, build plugins,
// benchmarks, scripts). `npm run lint` runs it from the repository's top over
// ui/, bench/, scripts/ and tests/, so the patterns below start with **/ and
// match from there as well as from ui/.
import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import globals from 'globals'

export default [
  { ignores: ['**/dist/', '**/coverage/'] },
  {
    files: ['**/*.{js,mjs,vue}'],
    ...js.configs.recommended,
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module' },
  },
  {
    files: ['**/*.{js,mjs,vue}'],
    rules: {
      // `const { id, ...rest } = value` is how a copy leaves a member out.
      'no-unused-vars': ['error', { ignoreRestSiblings: true }],
      // In ESLint 10's recommended list, not yet in 9's.
      'no-useless-assignment': 'error',
      'no-unassigned-vars': 'error',
      'preserve-caught-error': 'error',
    },
  },
  ...pluginVue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    rules: {
      // Layout only: templates keep attributes and short content on the tag's
      // line while they fit; these rules would re-wrap nearly every template.
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/multiline-html-element-content-newline': 'off',
      // Void elements are written <input />, empty ones <span></span>.
      'vue/html-self-closing': ['warn', { html: { void: 'always', normal: 'never', component: 'always' } }],
    },
  },
  // The page runs in the web view.
  { files: ['**/src/**/*.{js,vue}'], languageOptions: { globals: globals.browser } },
  // Unit tests run in Node with a fake document; the browser tests' runners run
  // in Node and send functions into the page; the engine benchmark runs in both.
  {
    files: ['**/*.test.js', '**/tests/**/*.js', '**/bench/**/*.js'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
  // Build plugins, configuration and scripts run in Node.
  {
    files: ['**/build/**/*.js', '**/*.config.js', '**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
]
