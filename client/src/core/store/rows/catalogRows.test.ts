import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { productFromRow, productGroupFromRow } from './catalogRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('productGroupFromRow', () => {
  it('reads a row and defaults a bad sort order', () => {
    expect(
      productGroupFromRow({ id: 'g', company_id: 'c', name: 'مشروبات', sort_order: '2.5' }),
    ).toStrictEqual({
      id: 'g',
      companyId: 'c',
      name: 'مشروبات',
      sortOrder: 3,
    });
    expect(productGroupFromRow({ sort_order: 'first' }).sortOrder).toBe(0);
  });
});

describe('productFromRow', () => {
  it('reads a product sold by weight', () => {
    expect(
      productFromRow({
        id: 'p',
        company_id: 'c',
        group_id: 'g',
        name: 'جبنة',
        sku: 'CH-1',
        sale_mode: 'weight',
        pieces_per_carton: 0,
        base_currency: 'USD',
        carton_price_minor: -5,
        piece_price_mode: 'custom',
        custom_piece_price_minor: '120.4',
        price_per_kg_minor: 950,
        package_weight_milli: 250,
        warehouse_base_pieces: -3,
        warehouse_weight_milli: '-1500',
        is_active: false,
        updated_at: '2025-01-01T00:00:00Z',
      }),
    ).toStrictEqual({
      id: 'p',
      companyId: 'c',
      groupId: 'g',
      name: 'جبنة',
      sku: 'CH-1',
      saleMode: 'weight',
      piecesPerCarton: 1,
      baseCurrency: 'USD',
      cartonPriceMinor: 0,
      piecePriceMode: 'custom',
      customPiecePriceMinor: 120,
      pricePerKgMinor: 950,
      packageWeightMilli: 250,
      warehouseBasePieces: -3,
      warehouseWeightMilli: -1500,
      isActive: false,
      updatedAt: '2025-01-01T00:00:00Z',
    });
  });

  it('gives defaults for an empty row', () => {
    expect(productFromRow({})).toStrictEqual({
      id: '',
      companyId: '',
      groupId: '',
      name: '',
      saleMode: 'unit',
      piecesPerCarton: 1,
      baseCurrency: 'SYP',
      cartonPriceMinor: 0,
      piecePriceMode: 'auto',
      pricePerKgMinor: 0,
      packageWeightMilli: 0,
      warehouseBasePieces: 0,
      warehouseWeightMilli: 0,
      isActive: true,
      updatedAt: NOW,
    });
  });

  it.each([
    [{ sale_mode: 'Weight' }, 'saleMode', 'unit'],
    [{ piece_price_mode: 'CUSTOM' }, 'piecePriceMode', 'auto'],
    [{ pieces_per_carton: '24' }, 'piecesPerCarton', 24],
    [{ pieces_per_carton: -6 }, 'piecesPerCarton', 1],
  ] as const)('reads %j into %s = %j', (row, field, expected) => {
    expect(productFromRow(row)[field]).toBe(expected);
  });

  it.each([null, -1, 'abc'])('leaves the custom piece price %j absent', (value) => {
    expect(productFromRow({ custom_piece_price_minor: value })).not.toHaveProperty('customPiecePriceMinor');
  });
});
