import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.js'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'happy-dom',
      include: ['src/**/*.test.js', 'build/**/*.test.js'],
      setupFiles: ['tests/setup.js'],
    },
  }),
)
