import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const RETIREMENT_SCRIPT = '<script src="/registerSW.js"></script>';

// Vite appends the entry module, its preloads and the stylesheet at the end of <head>;
// the worker-retirement script must stay the last element there.
function retirementScriptLast(): Plugin {
  return {
    name: 'zv-retirement-script-last',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        if (!html.includes(RETIREMENT_SCRIPT)) {
          throw new Error('index.html lost its /registerSW.js script');
        }
        return html.replace(RETIREMENT_SCRIPT, '').replace('</head>', `  ${RETIREMENT_SCRIPT}\n  </head>`);
      },
    },
  };
}

// The three libraries every screen needs get their own chunks, so index.html preloads them.
const libraryChunks = [
  { name: 'react', test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
  { name: 'dexie', test: /node_modules[\\/](dexie|dexie-react-hooks)[\\/]/ },
  { name: 'supabase', test: /node_modules[\\/]@supabase[\\/]/ },
];

export default defineConfig({
  plugins: [react(), tailwindcss(), retirementScriptLast()],
  build: {
    outDir: '../web',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    rolldownOptions: {
      output: { codeSplitting: { groups: libraryChunks } },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'eslint/**/*.test.ts', 'scripts/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
    testTimeout: 15_000,
    // Loading the shipped road graph in a set-up step takes seconds on a busy machine.
    hookTimeout: 60_000,
  },
});
