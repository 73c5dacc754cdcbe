import { describe, expect, it } from 'vitest';
import { groupChips, stockText, visibleProducts } from './catalogueRows';
import { rice, tea } from '../../../core/rules/invoice/testCatalogue';

describe('stockText', () => {
  it.each([
    [{ ...tea, warehouseBasePieces: 0 }, 'نفد'],
    [{ ...tea, warehouseBasePieces: -30 }, 'نفد'],
    [{ ...tea, warehouseBasePieces: 48 }, '2ك'],
    [{ ...tea, warehouseBasePieces: 5 }, '5ق'],
    [{ ...tea, warehouseBasePieces: 53 }, '2ك + 5ق'],
    [{ ...rice, warehouseWeightMilli: 0 }, 'نفد'],
    [{ ...rice, warehouseWeightMilli: 12500 }, '12.5 كغ'],
  ])('%#', (product, text) => {
    expect(stockText(product)).toBe(text);
  });
});

describe('visibleProducts', () => {
  const products = [
    { ...tea, groupId: 'g1' },
    { ...rice, groupId: 'g2' },
  ];
  it('filters by group and by an Arabic search forgiving a hamza', () => {
    expect(visibleProducts(products, 'g2', '').map((product) => product.id)).toEqual(['p-rice']);
    expect(visibleProducts(products, '', 'شاى').map((product) => product.id)).toEqual(['p-tea']);
    expect(visibleProducts(products, '', '')).toHaveLength(2);
  });
});

describe('groupChips', () => {
  it('shows groups in their order, and none for a single group', () => {
    const group = (id: string, sortOrder: number) => ({ id, companyId: 'c', name: id, sortOrder });
    expect(groupChips([group('b', 2), group('a', 1)]).map((chip) => chip.id)).toEqual(['a', 'b']);
    expect(groupChips([group('a', 1)])).toEqual([]);
  });
});
