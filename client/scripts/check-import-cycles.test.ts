import { describe, expect, it } from 'vitest';
import { findCycles, importedSpecifiers } from './check-import-cycles.mjs';

const graphOf = (edges: string) => {
  const graph = new Map<string, string[]>();
  for (const edge of edges.split(/\s+/).filter(Boolean)) {
    const [from = '', to = ''] = edge.split('>');
    graph.set(from, [...(graph.get(from) ?? []), to]);
    if (!graph.has(to)) graph.set(to, []);
  }
  return graph;
};

describe('findCycles', () => {
  it.each([
    { name: 'a chain', edges: 'a>b b>c', cycles: [] },
    { name: 'two modules importing each other', edges: 'a>b b>a', cycles: [['a', 'b']] },
    { name: 'a circle of three behind a chain', edges: 'x>a a>b b>c c>a', cycles: [['a', 'b', 'c']] },
    { name: 'a module importing itself', edges: 'a>a a>b', cycles: [['a']] },
    { name: 'a diamond', edges: 'a>b a>c b>d c>d', cycles: [] },
    {
      name: 'two separate circles',
      edges: 'a>b b>a c>d d>c',
      cycles: [
        ['a', 'b'],
        ['c', 'd'],
      ],
    },
  ])('$name', ({ edges, cycles }) => {
    expect(findCycles(graphOf(edges))).toEqual(cycles);
  });
});

describe('importedSpecifiers', () => {
  it('reads static imports and re-exports, type-only ones included, and skips packages', () => {
    const text = [
      "import { a } from './a';",
      "import type {\n  B,\n  C,\n} from '../b';",
      "export { d } from './d';",
      "export * from './e';",
      "import React from 'react';",
      "import './styles.css';",
      "const lazy = import('./f');",
    ].join('\n');
    expect(importedSpecifiers(text)).toEqual(['./a', '../b', './d', './e']);
  });
});
