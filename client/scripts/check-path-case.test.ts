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
    {
      name: 'a component and a module of the same name in another case',
      files: ['src/ui/NumberTexts.tsx', 'src/ui/numberTexts.ts'],
      pairs: [['src/ui/NumberTexts.tsx', 'src/ui/numberTexts.ts']],
    },
    { name: 'data files with one name', files: ['a/Readme.md', 'a/readme.txt'], pairs: [] },
  ])('$name', ({ files, pairs }) => {
    expect(caseOnlyPairs(files)).toEqual(pairs);
  });
});
