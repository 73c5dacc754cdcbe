import { describe, expect, it } from 'vitest';
import type { Product } from '../../store/records';
import { applyStockDelta, checkStockShortages, invoiceStockDeltas } from './stock';
import { returnLine, saleLine } from './testLines';

type Stocked = Pick<Product, 'id' | 'name' | 'warehouseBasePieces' | 'warehouseWeightMilli'>;

const tea: Stocked = { id: 'p-tea', name: 'شاي', warehouseBasePieces: 48, warehouseWeightMilli: 0 };
const rice: Stocked = { id: 'p-rice', name: 'رز', warehouseBasePieces: 0, warehouseWeightMilli: 5000 };
const owed: Stocked = { id: 'p-owed', name: 'سكر', warehouseBasePieces: -6, warehouseWeightMilli: 0 };

describe('checkStockShortages', () => {
  it('passes when every product has enough stock', () => {
    const lines = [
      saleLine({ unit: 'carton', quantity: 1, basePieces: 24 }),
      saleLine({ quantity: 24, basePieces: 24 }),
      saleLine({ productId: 'p-rice', unit: 'kg', quantityMilli: 5000, basePieces: 5000 }),
    ];
    expect(checkStockShortages(lines, [tea, rice])).toEqual({ valid: true, shortages: [] });
  });

  it('counts bonus lines, since free goods leave the van too', () => {
    const lines = [saleLine({ basePieces: 40 }), saleLine({ basePieces: 9, isBonusFree: true })];
    expect(checkStockShortages(lines, [tea])).toEqual({
      valid: false,
      shortages: [{ productId: 'p-tea', productName: 'شاي', requested: 49, available: 48, unit: 'pieces' }],
    });
  });

  it('weighs kilogram lines in thousandths, falling back to their base pieces', () => {
    const lines = [
      saleLine({ productId: 'p-rice', unit: 'kg', quantityMilli: 4500, basePieces: 1 }),
      saleLine({ productId: 'p-rice', unit: 'kg', basePieces: 750 }),
    ];
    expect(checkStockShortages(lines, [rice]).shortages).toEqual([
      { productId: 'p-rice', productName: 'رز', requested: 5250, available: 5000, unit: 'milli' },
    ]);
  });

  it('reports a product already below zero and ignores negative line amounts', () => {
    const lines = [
      saleLine({ productId: 'p-owed', basePieces: 1 }),
      saleLine({ productId: 'p-tea', basePieces: -100 }),
      saleLine({ productId: 'p-tea', basePieces: 48 }),
    ];
    expect(checkStockShortages(lines, [tea, owed]).shortages).toEqual([
      { productId: 'p-owed', productName: 'سكر', requested: 1, available: -6, unit: 'pieces' },
    ]);
  });

  it('skips products missing from the list', () => {
    expect(checkStockShortages([saleLine({ productId: 'gone', basePieces: 5 })], [tea]).valid).toBe(true);
  });
});

describe('invoiceStockDeltas and applyStockDelta', () => {
  it('takes sold and free goods out and puts sellable returns back', () => {
    const deltas = invoiceStockDeltas(
      [
        saleLine({ unit: 'carton', basePieces: 24 }),
        saleLine({ basePieces: 2, isBonusFree: true }),
        saleLine({ productId: 'p-rice', unit: 'kg', quantityMilli: 1500, basePieces: 1500 }),
      ],
      [
        returnLine({ basePieces: 3 }),
        returnLine({ basePieces: 5, condition: 'damaged' }),
        returnLine({ productId: 'p-rice', unit: 'kg', quantityMilli: 250, basePieces: 250 }),
      ],
    );
    expect(deltas).toEqual(
      new Map([
        ['p-tea', { basePieces: -23n, weightMilli: 0n }],
        ['p-rice', { basePieces: 0n, weightMilli: -1250n }],
      ]),
    );
  });

  it('lets a sale beyond the stock leave the shortfall below zero, and a return make it up', () => {
    expect(applyStockDelta(tea, { basePieces: -50n, weightMilli: 0n })).toEqual({
      warehouseBasePieces: -2,
      warehouseWeightMilli: 0,
    });
    expect(applyStockDelta(owed, { basePieces: 10n, weightMilli: 250n })).toEqual({
      warehouseBasePieces: 4,
      warehouseWeightMilli: 250,
    });
  });
});
