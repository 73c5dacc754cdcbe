// The fault suite: the sync engine in Node against the backend stand-in behind a faulty proxy.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    dir: '../tests/fault',
    include: ['**/*.test.ts'],
    environment: 'node',
    setupFiles: ['./src/test/setup.ts'],
    testTimeout: 300_000,
    hookTimeout: 60_000,
  },
});
