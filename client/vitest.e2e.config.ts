// The browser suite: the real host serving the built page, driven in Debian's chromium.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  resolve: {
    // The suite lives in tests/e2e, outside this package; its library comes from here.
    alias: {
      'playwright-core': fileURLToPath(new URL('./node_modules/playwright-core/index.mjs', import.meta.url)),
    },
  },
  test: {
    dir: '../tests/e2e',
    include: ['**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
