import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'

// The page is embedded in the program: relative base, hashed asset names
// under /assets/, no inline script or style (the page's policy forbids them).
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [vue()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: 'safari16',
  },
  test: {
    environment: 'happy-dom',
    exclude: ['tests/browser/**', 'node_modules/**', 'dist/**'],
  },
})
