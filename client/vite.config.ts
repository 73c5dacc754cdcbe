import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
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

// The map library's worker and the right-to-left text plugin are loaded by URL, not imported, so
// the build copies them from the installed packages into map/, beside the archive they draw.
const MAP_LIBRARY_FILES = [
  { path: 'map/maplibre-gl-worker.mjs', from: 'maplibre-gl/dist/maplibre-gl-worker.mjs' },
  { path: 'map/rtl-text.js', from: '@mapbox/mapbox-gl-rtl-text/dist/mapbox-gl-rtl-text.js' },
];
const packageFile = (from: string) => fileURLToPath(new URL(`./node_modules/${from}`, import.meta.url));

function mapLibraryFiles(): Plugin {
  return {
    name: 'zv-map-library-files',
    generateBundle() {
      for (const file of MAP_LIBRARY_FILES) {
        this.emitFile({ type: 'asset', fileName: file.path, source: readFileSync(packageFile(file.from)) });
      }
    },
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const path = (request.url ?? '').split('?')[0];
        const file = MAP_LIBRARY_FILES.find((candidate) => `/${candidate.path}` === path);
        if (!file) return next();
        response.setHeader('content-type', 'text/javascript; charset=utf-8');
        response.end(readFileSync(packageFile(file.from)));
      });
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
  plugins: [react(), tailwindcss(), retirementScriptLast(), mapLibraryFiles()],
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
