import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { productFromRow, type Product } from '../store';
import { addProductGroup } from './addProductGroup';
import { adjustProductStock, cleanStockPatch } from './adjustProductStock';
import { MANAGER_ONLY } from './catalogueRules';
import { readProductCost, saveProductCost } from './saveProductCost';
import { payloadOf, testContext, testDriver } from './testContext';
import { upsertProduct } from './upsertProduct';
import { NO_ACTIVE_SESSION, type WriteContext } from './writeContext';

const manager = testDriver({ id: 'mgr', role: 'manager', full_name: 'رنا' });
let context: WriteContext;
beforeEach(() => {
  context = testContext('catalogue-actions-test', manager);
});
afterEach(() => context.db.delete());

function product(overrides: Record<string, unknown> = {}): Product {
  return productFromRow({
    id: 'p1',
    company_id: 'co',
    name: 'زيت',
    sale_mode: 'unit',
    pieces_per_carton: 12,
    carton_price_minor: 120_000,
    warehouse_base_pieces: 24,
    updated_at: '2025-01-01T00:00:00.000Z',
    ...overrides,
  });
}

describe('catalogue writes', () => {
  it.each([
    ['no session', null, NO_ACTIVE_SESSION],
    ['a driver', testDriver(), MANAGER_ONLY],
  ])('are refused for %s, writing nothing', async (_, user, code) => {
    const refused = { ...context, user };
    await expect(upsertProduct(refused, { product: product(), adjustStock: true })).rejects.toThrow(code);
    await expect(addProductGroup(refused, { name: 'منظفات' })).rejects.toThrow(code);
    await expect(
      adjustProductStock(refused, { productId: 'p1', patch: { warehouseBasePieces: 3 } }),
    ).rejects.toThrow(code);
    expect(await context.db.outbox.count()).toBe(0);
    expect(await context.db.products.count()).toBe(0);
  });
});

describe('upsertProduct', () => {
  it('stores a new product with its stock and queues the whole record with adjustStock', async () => {
    const saved = await upsertProduct(context, {
      product: product({ company_id: 'other' }),
      adjustStock: true,
    });
    expect(saved).toMatchObject({
      companyId: 'co',
      warehouseBasePieces: 24,
      updatedAt: '2025-03-01T22:30:00.000Z',
    });
    expect(await context.db.products.get('p1')).toEqual(saved);
    const [entry] = await context.db.outbox.toArray();
    expect(entry).toMatchObject({ entityType: 'product', entityId: 'p1', actorUserId: 'mgr' });
    expect(payloadOf(entry)).toEqual({ ...saved, adjustStock: true });
  });

  it('keeps the stored stock on an edit without adjustStock, whatever the editor remembered', async () => {
    await context.db.products.put(product({ warehouse_base_pieces: 7, warehouse_weight_milli: 0 }));
    const saved = await upsertProduct(context, {
      product: product({ carton_price_minor: 130_000, warehouse_base_pieces: 24 }),
      adjustStock: false,
    });
    expect(saved).toMatchObject({ cartonPriceMinor: 130_000, warehouseBasePieces: 7 });
    expect(payloadOf((await context.db.outbox.toArray())[0])).toMatchObject({
      warehouseBasePieces: 7,
      adjustStock: false,
    });
  });

  it('takes the given stock of an edit when asked to adjust it', async () => {
    await context.db.products.put(product({ warehouse_base_pieces: 7 }));
    const saved = await upsertProduct(context, {
      product: product({ warehouse_base_pieces: 30 }),
      adjustStock: true,
    });
    expect(saved.warehouseBasePieces).toBe(30);
  });
});

describe('adjustProductStock', () => {
  it.each([
    [{ warehouseBasePieces: 12.6 }, { warehouseBasePieces: 13 }],
    [{ warehouseBasePieces: -4 }, { warehouseBasePieces: 0 }],
    [
      { warehouseWeightMilli: 2500, warehouseBasePieces: 1 },
      { warehouseBasePieces: 1, warehouseWeightMilli: 2500 },
    ],
    [{ warehouseBasePieces: Number.NaN }, null],
    [{ warehouseBasePieces: 3, warehouseWeightMilli: Number.POSITIVE_INFINITY }, null],
    [{}, null],
  ])('cleans %o to %o', (patch, clean) => {
    expect(cleanStockPatch(patch)).toEqual(clean);
  });

  it('sets the counted stock and queues the patch alone', async () => {
    await context.db.products.put(product());
    const updated = await adjustProductStock(context, {
      productId: 'p1',
      patch: { warehouseBasePieces: 54 },
    });
    expect(updated).toMatchObject({ warehouseBasePieces: 54, cartonPriceMinor: 120_000 });
    const [entry] = await context.db.outbox.toArray();
    expect(entry).toMatchObject({ entityType: 'adjust_product_stock', entityId: 'p1' });
    expect(payloadOf(entry)).toEqual({ warehouseBasePieces: 54 });
  });

  it.each([
    ['an unknown product', 'nope', { warehouseBasePieces: 3 }],
    ['a count that is not a number', 'p1', { warehouseBasePieces: Number.NaN }],
  ])('writes nothing for %s', async (_, productId, patch) => {
    await context.db.products.put(product());
    expect(await adjustProductStock(context, { productId, patch })).toBeNull();
    expect(await context.db.outbox.count()).toBe(0);
    expect((await context.db.products.get('p1'))?.warehouseBasePieces).toBe(24);
  });
});

describe('addProductGroup', () => {
  it('numbers groups after the existing ones and queues each', async () => {
    const first = await addProductGroup(context, { name: '  منظفات ' });
    const second = await addProductGroup(context, { name: 'معلبات' });
    expect([first?.name, first?.sortOrder, second?.sortOrder]).toEqual(['منظفات', 1, 2]);
    const entries = await context.db.outbox.toArray();
    expect(entries.map((entry) => entry.entityType)).toEqual(['product_group', 'product_group']);
    expect(payloadOf(entries[1])).toEqual(second);
  });

  it('ignores a blank name', async () => {
    expect(await addProductGroup(context, { name: '   ' })).toBeNull();
    expect(await context.db.productGroups.count()).toBe(0);
  });
});

describe('the indicative cost', () => {
  it('is kept on the device only, and removed by a cost of 0', async () => {
    await saveProductCost(context, { productId: 'p1', minor: 9_000.4, currency: 'SYP' });
    const stored = await context.db.meta.get('prod_cost:p1');
    expect(JSON.parse(stored?.value ?? '')).toEqual({ minor: 9_000, cur: 'SYP' });
    expect(await context.db.outbox.count()).toBe(0);
    await saveProductCost(context, { productId: 'p1', minor: 0, currency: 'SYP' });
    expect(await context.db.meta.get('prod_cost:p1')).toBeUndefined();
  });

  it.each([
    ['{"minor":1450,"cur":"USD"}', { minor: 1450, currency: 'USD' }],
    ['900', { minor: 900, currency: 'SYP' }],
    ['-5', null],
    ['{"minor":0,"cur":"USD"}', null],
    ['not json', null],
  ])('reads %s', (value, expected) => {
    expect(readProductCost(value, 'SYP')).toEqual(expected);
  });
});
