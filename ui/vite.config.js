import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'
import { noticesPlugin } from './build/noticesPlugin.js'

const root = fileURLToPath(new URL('.', import.meta.url))

export default defineConfig({
  root,
  base: './',
  plugins: [vue(), noticesPlugin()],
  // Every component is written with <script setup>: Vue's options API is left out of the script.
  define: { __VUE_OPTIONS_API__: 'false' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // The native side embeds every file; nothing may be inlined as a data: address in scripts.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // WebKitGTK of Debian 12 understands what Safari 16 does.
    target: 'safari16',
    // The 3D dice library is one large chunk loaded on demand.
    chunkSizeWarningLimit: 600,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
})
