import path from 'node:path';
import { Linter } from 'eslint';
import { describe, expect, it } from 'vitest';
import { layersPlugin, layerViolation } from './layers.js';

const src = (file: string) => path.join(import.meta.dirname, '..', 'src', file);

describe('layerViolation', () => {
  it.each([
    ['core/rules/money.ts', '../store', false, null],
    ['core/actions/x.ts', '../../app/session/AppContext', false, 'core may not import app'],
    ['core/store/x.ts', '../../ui/Button', false, 'core may not import ui'],
    ['core/store/x.ts', '../../workspaces/driver/pos/cart', false, 'core may not import workspaces/driver'],
    ['ui/Button.tsx', '../core/rules/money', false, null],
    ['ui/Button.tsx', '../app/theme', false, 'ui may not import app'],
    ['map/search/x.ts', '../../core/rules/coordinates', false, null],
    ['map/search/x.ts', '../../workspaces/driver/pos/cart', false, 'map may not import workspaces/driver'],
    ['map/search/x.ts', '../../app/session/AppContext', false, 'map may not import app'],
    ['workspaces/driver/pos/x.tsx', '../../../map/search', false, null],
    [
      'workspaces/driver/pos/x.tsx',
      '../../manager/ManagerShell',
      false,
      'workspaces/driver may not import workspaces/manager',
    ],
    [
      'workspaces/manager/x.tsx',
      '../driver/pos/cart',
      false,
      'workspaces/manager may not import workspaces/driver',
    ],
    ['app/routing/RootRoutes.tsx', '../../workspaces/driver/DriverShell', true, null],
    [
      'app/routing/RootRoutes.tsx',
      '../../workspaces/driver/DriverShell',
      false,
      'app may not import workspaces/driver',
    ],
    [
      'app/routing/RootRoutes.tsx',
      '../../workspaces/driver/pos/cart',
      true,
      'app may not import workspaces/driver',
    ],
    ['app/testing/appHarness.tsx', '../../workspaces/manager/ManagerShell', false, null],
    ['core/store/x.test.ts', '../../test/fixedClock', false, null],
    ['core/store/x.ts', 'react', false, null],
  ])('%s importing %s (dynamic: %s)', (file, specifier, dynamic, expected) => {
    const reason = layerViolation(src(file), specifier, dynamic);
    if (expected === null) expect(reason).toBeNull();
    else expect(reason).toContain(expected);
  });
});

describe('the lint rule', () => {
  const lint = (code: string, file: string) =>
    new Linter().verify(
      code,
      [
        {
          files: ['**/*.ts', '**/*.tsx'],
          plugins: { zelvora: layersPlugin },
          rules: { 'zelvora/layers': 'error' },
        },
      ],
      src(file),
    );

  it('reports static imports, re-exports and dynamic imports across a forbidden edge', () => {
    const code = [
      "import { useApp } from '../../app/session/AppContext';",
      "export { Button } from '../../ui/Button';",
      "export * from '../../map/search';",
      "const shell = import('../../workspaces/driver/DriverShell');",
      "import { roundDiv } from '../rules/money';",
    ].join('\n');
    const messages = lint(code, 'core/actions/x.ts');
    expect(messages.map((message) => message.line)).toEqual([1, 2, 3, 4]);
    expect(messages[0]?.message).toBe('core may not import app (allowed: core)');
  });
});
