import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['*.test.js'],
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // Each file starts its own server; two at a time suits a small machine.
    maxWorkers: 2,
  },
});
