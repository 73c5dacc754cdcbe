import { describe, expect, it } from 'vitest';
import { caseOnlyPairs } from './check-path-case.mjs';

describe('caseOnlyPairs', () => {
  it.each([
    { name: 'distinct names', files: ['src/ui/Modal.tsx', 'src/ui/modalLayer.ts'], pairs: [] },
    {
      name: 'two files',
      files: ['src/ui/NumberTexts.tsx', 'src/ui/numberTexts.tsx'],
      pairs: [['src/ui/NumberTexts.tsx', 'src/ui/numberTexts.tsx']],
    },
    {
      name: 'two folders, each with a different file',
      files: ['src/Map/a.ts', 'src/map/b.ts'],
      pairs: [['src/Map', 'src/map']],
    },
    { name: 'the same path twice', files: ['a/b.ts', 'a/b.ts'], pairs: [] },
    { name: 'extensions differ', files: ['src/ui/texts.ts', 'src/ui/texts.tsx'], pairs: [] },
  ])('$name', ({ files, pairs }) => {
    expect(caseOnlyPairs(files)).toEqual(pairs);
  });
});
