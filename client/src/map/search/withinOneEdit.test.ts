import { describe, expect, it } from 'vitest';
import { withinOneEdit } from './withinOneEdit';

describe('withinOneEdit', () => {
  it.each([
    ['equal', 'شهبا', 'شهبا', true],
    ['one replaced', 'شهبا', 'شحبا', true],
    ['one inserted', 'شهبا', 'شهباء', true],
    ['one removed at the start', 'قنوات', 'نوات', true],
    ['one removed in the middle', 'مزرعه', 'مزعه', true],
    ['adjacent swap', 'سويدا', 'سيودا', true],
    ['swap at the end', 'abcd', 'abdc', true],
    ['two replaced', 'شهبا', 'شحتا', false],
    ['two apart in length', 'ab', 'abcd', false],
    ['swap plus another change', 'abcd', 'bacx', false],
    ['non-adjacent swap', 'abcd', 'dbca', false],
    ['empty and one letter', '', 'a', true],
    ['both empty', '', '', true],
  ])('%s: %s / %s → %s', (_, a, b, expected) => {
    expect(withinOneEdit(a, b)).toBe(expected);
    expect(withinOneEdit(b, a)).toBe(expected);
  });
});
