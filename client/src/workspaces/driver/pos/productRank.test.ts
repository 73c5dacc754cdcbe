import { describe, expect, it } from 'vitest';
import { ALL_GROUPS, visibleProducts } from './catalogueRows';
import { rankByQuery } from './productRank';
import { tea } from '../../../core/rules/invoice/testCatalogue';

// Names as the demo catalogue has them, in the list's own (alphabetical) order.
const NAMES = [
  'بازلاء 400 غ',
  'بسكويت شاي',
  'تونة 160 غ',
  'جبنة بيضاء 500 غ',
  'حلاوة طحينية 400 غ',
  'حليب بودرة 900 غ',
  'زبدة 200 غ',
  'سائل غسيل 2 لتر',
  'شامبو 400 مل',
  'شاي أخضر',
  'عصير مانجو 250 مل',
  'فول مدمس 400 غ',
  'مرتديلا 200 غ',
  'معجون بندورة 800 غ',
  'مياه معدنية 500 مل',
  'مشاية',
];
const catalogue = [...NAMES].sort(new Intl.Collator('ar').compare).map((name, index) => ({
  ...tea,
  id: `p${index}`,
  name,
}));

const ranked = (query: string) =>
  rankByQuery(visibleProducts(catalogue, ALL_GROUPS, query), query, (product) => product.name).map(
    (product) => product.name,
  );

describe('rankByQuery', () => {
  it.each([
    // A whole word first, then a word it starts, then inside a word, then one slip away.
    ['800', ['معجون بندورة 800 غ']],
    ['شاي', ['بسكويت شاي', 'شاي أخضر', 'مشاية']],
    ['شا', ['بسكويت شاي', 'شامبو 400 مل', 'شاي أخضر', 'مشاية']],
    ['400 غ', ['بازلاء 400 غ', 'حلاوة طحينية 400 غ', 'فول مدمس 400 غ']],
    ['بندوره', ['معجون بندورة 800 غ']],
  ])('puts the best fits for %s first', (query, first) => {
    expect(ranked(query).slice(0, first.length)).toEqual(first);
  });

  it.each(['800', 'شاي', 'شا', '400 غ', 'مياه', 'حليب'])('keeps exactly the matches of %s', (query) => {
    const found = visibleProducts(catalogue, ALL_GROUPS, query).map((product) => product.name);
    expect([...ranked(query)].sort()).toEqual([...found].sort());
    expect(found.length).toBeGreaterThan(0);
  });

  it('ranks "800" first although the list has it late', () => {
    const found = visibleProducts(catalogue, ALL_GROUPS, '800').map((product) => product.name);
    expect(found.indexOf('معجون بندورة 800 غ')).toBeGreaterThan(0);
    expect(ranked('800')[0]).toBe('معجون بندورة 800 غ');
  });

  it('leaves the order alone without a query', () => {
    expect(rankByQuery(catalogue, ' ', (product) => product.name)).toEqual(catalogue);
  });
});
