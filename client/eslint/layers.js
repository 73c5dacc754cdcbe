// The client's layers and which of them may import which. Imports are resolved to the folder
// they land in, so no spelling of a relative path slips past the rule.
import path from 'node:path';

const SRC = path.join(import.meta.dirname, '..', 'src');

/** The layer a file of src/ belongs to, or null outside src/. */
export function layerOf(file) {
  const rel = path.relative(SRC, file).split(path.sep);
  if (rel[0] === '..' || rel.length < 2) return null;
  if (rel[0] === 'workspaces' && rel.length > 2) return `workspaces/${rel[1]}`;
  return rel[0];
}

const WORKSPACE_ENTRIES = new Set([
  'workspaces/driver/DriverShell.tsx',
  'workspaces/manager/ManagerShell.tsx',
]);

const ALLOWED = {
  core: ['core'],
  ui: ['ui', 'core'],
  app: ['app', 'core', 'ui'],
  map: ['map', 'core', 'ui'],
  'workspaces/driver': ['workspaces/driver', 'core', 'app', 'ui', 'map'],
  'workspaces/manager': ['workspaces/manager', 'core', 'app', 'ui', 'map'],
};

const EXTENSIONS = ['.ts', '.tsx'];

/** Whether the app layer may load this workspace entry in this way. */
function isWorkspaceEntryLoad(importer, target, dynamic) {
  const rel = path.relative(SRC, target).split(path.sep).join('/');
  const entry = EXTENSIONS.some((ext) => WORKSPACE_ENTRIES.has(rel + ext)) || WORKSPACE_ENTRIES.has(rel);
  if (!entry) return false;
  // The harness preloads the lazy chunks so tests do not wait for the first transform.
  const inTesting = path.relative(SRC, importer).split(path.sep).includes('testing');
  return dynamic || inTesting;
}

/** Null when the import is allowed, else the reason it is not. */
export function layerViolation(importer, specifier, dynamic = false) {
  if (!specifier.startsWith('.')) return null;
  const from = layerOf(importer);
  const allowed = from === null ? null : ALLOWED[from];
  if (!allowed) return null;
  const target = path.resolve(path.dirname(importer), specifier);
  const to = layerOf(target) ?? layerOf(path.join(target, 'index.ts'));
  if (to === null || to === 'test' || allowed.includes(to)) return null;
  if (from === 'app' && to.startsWith('workspaces/') && isWorkspaceEntryLoad(importer, target, dynamic))
    return null;
  return `${from} may not import ${to} (allowed: ${allowed.join(', ')})`;
}

const rule = {
  meta: {
    type: 'problem',
    docs: { description: 'Keeps the client layers apart: core, ui, app, map and the two workspaces.' },
    schema: [],
    messages: { forbidden: '{{reason}}' },
  },
  create(context) {
    const check = (node, source, dynamic) => {
      if (!source || typeof source.value !== 'string') return;
      const reason = layerViolation(context.filename, source.value, dynamic);
      if (reason) context.report({ node: source, messageId: 'forbidden', data: { reason } });
    };
    return {
      ImportDeclaration: (node) => check(node, node.source, false),
      ExportNamedDeclaration: (node) => check(node, node.source, false),
      ExportAllDeclaration: (node) => check(node, node.source, false),
      ImportExpression: (node) => check(node, node.source.type === 'Literal' ? node.source : null, true),
    };
  },
};

export const layersPlugin = { rules: { layers: rule } };
