import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import { layersPlugin } from './eslint/layers.js';

const databaseLibraries = [
  { name: 'dexie', message: 'Read through core/store queries and write through core/actions.' },
  { name: 'dexie-react-hooks', message: 'Read through useQuery of app/query.' },
];

export default defineConfig(
  { ignores: ['node_modules', 'dist'] },
  js.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    extends: [tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      parserOptions: { project: ['./tsconfig.json'], tsconfigRootDir: import.meta.dirname },
      globals: globals.browser,
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Live queries take dependency lists like effects do.
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '(useLiveQuery)' }],
    },
  },
  {
    // core, ui, app, map and the two workspaces import only the layers beneath them.
    files: ['src/**/*.{ts,tsx}'],
    plugins: { zelvora: layersPlugin },
    rules: { 'zelvora/layers': 'error' },
  },
  {
    // The core runs without React, so tests, workers and both workspaces share it.
    files: ['src/core/**/*.ts'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['react', 'react-dom', 'react-dom/*', 'dexie-react-hooks', 'lucide-react'],
              message: 'The core imports no React.',
            },
          ],
        },
      ],
    },
  },
  {
    // Above the core, the database is read through the store's named queries and the one
    // live-query hook, and written through the core's actions.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/core/**', 'src/app/query/useQuery.ts'],
    rules: { 'no-restricted-imports': ['error', { paths: databaseLibraries }] },
  },
  {
    // Screens take the database from the application (useStore), so tests can give their own.
    files: ['src/**/*.tsx'],
    ignores: ['src/**/*.test.tsx', 'src/**/testing/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: databaseLibraries,
          patterns: [
            {
              regex: '/core/store$',
              importNames: ['db'],
              message: 'Screens take the database from useStore() of app/query.',
            },
          ],
        },
      ],
    },
  },
  {
    // Classic scripts served as they are.
    files: ['public/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...globals.serviceworker } },
  },
  {
    // Node-side code: build configuration, tooling and the browser suite (linted from tests/e2e).
    files: [
      'scripts/**/*.mjs',
      'eslint/**/*.js',
      '*.config.{js,ts}',
      'host.ts',
      'backend.ts',
      'process.ts',
      'browser.ts',
      '*.test.ts',
    ],
    ignores: ['src/**'],
    languageOptions: { globals: globals.node },
  },
  {
    // Benchmark runners: Node, with callbacks that run inside the benchmarked page.
    files: ['bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
