// @vitest-environment jsdom
import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ALL_GROUPS } from './catalogueRows';
import { SEARCH_SLICE, useProductSearch } from './useProductSearch';
import { tea } from '../../../core/rules/invoice/testCatalogue';

const catalogue = Array.from({ length: SEARCH_SLICE * 2 + 5 }, (_, index) => ({
  ...tea,
  id: `p${index}`,
  name: index === SEARCH_SLICE * 2 + 3 ? 'قهوة مطحونة' : `شاي ${index}`,
  groupId: index % 2 === 0 ? 'even' : 'odd',
}));

describe('useProductSearch', () => {
  it('finds a match beyond the first slices and reports when the search is complete', async () => {
    const { result } = renderHook(() => useProductSearch(catalogue, ALL_GROUPS, 'قهوه'));
    expect(result.current).toEqual({ products: [], complete: false });
    await waitFor(() => expect(result.current.complete).toBe(true));
    expect(result.current.products.map((product) => product.name)).toEqual(['قهوة مطحونة']);
  });

  it('searches within the chosen group and shows the group whole without a query', async () => {
    const { result, rerender } = renderHook(({ query }) => useProductSearch(catalogue, 'odd', query), {
      initialProps: { query: '' },
    });
    expect(result.current.products).toHaveLength(SEARCH_SLICE + 2);
    rerender({ query: 'قهوة' });
    await waitFor(() => expect(result.current.complete).toBe(true));
    expect(result.current.products.map((product) => product.id)).toEqual([`p${SEARCH_SLICE * 2 + 3}`]);
  });

  it('lists a name holding the typed word before names found by a slip', async () => {
    const names = ['زبدة 200 غ', 'شامبو 400 مل', 'مياه معدنية 500 مل', 'معجون بندورة 800 غ'];
    const list = names.map((name, index) => ({ ...tea, id: `n${index}`, name }));
    const { result, rerender } = renderHook(({ query }) => useProductSearch(list, ALL_GROUPS, query), {
      initialProps: { query: '800' },
    });
    await waitFor(() => expect(result.current.complete).toBe(true));
    expect(result.current.products.map((product) => product.name)).toEqual([
      'معجون بندورة 800 غ',
      'زبدة 200 غ',
      'شامبو 400 مل',
      'مياه معدنية 500 مل',
    ]);
    rerender({ query: 'شاي' });
    await waitFor(() => expect(result.current.complete).toBe(true));
    expect(result.current.products.map((product) => product.name)).toEqual(['شامبو 400 مل']);
  });
});
