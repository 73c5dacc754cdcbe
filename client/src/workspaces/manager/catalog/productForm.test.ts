import { describe, expect, it } from 'vitest';
import {
  cartonsAndPieces,
  filterProducts,
  groupNameRefusal,
  groupTexts,
  readStockCount,
  stockCountTexts,
  ungroupedCount,
  UNGROUPED,
  ALL,
} from './catalogList';
import {
  editProductForm,
  newProductForm,
  opensAdvanced,
  productFormTexts as texts,
  productFromForm,
  profitPreview,
  saleModeLocked,
  switchCurrency,
  type ProductForm,
} from './productForm';
import { testCompany, testGroup, testProduct } from '../testing/testData';
import { isLowStock } from '../shared/stockRules';

const NOW = '2025-03-02T06:00:00.000Z';
const company = testCompany();
const base = (overrides: Partial<ProductForm> = {}): ProductForm => ({
  ...newProductForm([], company),
  name: 'زيت',
  price: '120000',
  ...overrides,
});

describe('the product editor opens', () => {
  it('empty for a new product, on the first group and the company’s currency', () => {
    const groups = [testGroup({ id: 'g2', sort_order: 2 }), testGroup({ id: 'g1', sort_order: 1 })];
    expect(newProductForm(groups, testCompany({ default_currency: 'USD' }))).toMatchObject({
      id: null,
      groupId: 'g1',
      saleMode: 'unit',
      currency: 'USD',
      price: '',
      piecesPerCarton: '12',
      piecePriceMode: 'auto',
      openingCartons: '0',
      openingKg: '0',
      isActive: true,
    });
    expect(newProductForm([], company).groupId).toBe('');
  });

  it('with a stored product’s fields, its cost converted into the product’s currency', () => {
    const product = testProduct({
      base_currency: 'USD',
      carton_price_minor: 1_450,
      piece_price_mode: 'custom',
      custom_piece_price_minor: 150,
      warehouse_base_pieces: 30,
    });
    const form = editProductForm(product, { minor: 11_500, currency: 'SYP' }, company);
    expect(form).toMatchObject({ price: '14.5', customPiecePrice: '1.5', cost: '1', stockPieces: 30 });
    expect(opensAdvanced(form)).toBe(true);
  });

  it('shows a weight product’s price per kilogram and its package weight in kilograms', () => {
    const product = testProduct({
      sale_mode: 'weight',
      carton_price_minor: 1,
      price_per_kg_minor: 9_000,
      package_weight_milli: 2_500,
    });
    expect(editProductForm(product, null, company)).toMatchObject({ price: '9000', packageWeightKg: '2.5' });
  });
});

describe('the sale mode', () => {
  it.each([
    [1, true],
    [0, false],
  ])('of a stored product with %d pieces in stock is locked: %s', (pieces, locked) => {
    expect(
      saleModeLocked(editProductForm(testProduct({ warehouse_base_pieces: pieces }), null, company)),
    ).toBe(locked);
  });

  it('of a new product is never locked', () => {
    expect(saleModeLocked({ ...base(), stockPieces: 5 })).toBe(false);
  });
});

describe('switching the currency', () => {
  it('converts typed amounts at the rate and says so', () => {
    const { form, note } = switchCurrency(
      base({ price: '115000', customPiecePrice: '', cost: 'abc' }),
      'USD',
      11_500,
    );
    expect([form.price, form.customPiecePrice, form.cost, form.currency]).toEqual(['10', '', 'abc', 'USD']);
    expect(note).toBe('تم تحويل التسعير تلقائياً وفق سعر الصرف المعتمد (1$ = 11,500 ل.س).');
  });

  it('leaves a zero price as typed and notes nothing for an empty one', () => {
    expect(switchCurrency(base({ price: '0' }), 'USD', 11_500).form.price).toBe('0');
    expect(switchCurrency(base({ price: '' }), 'USD', 11_500).note).toBeNull();
  });
});

describe('the profit preview', () => {
  it.each([
    ['100000', '80000', { profitMinor: 20_000, marginText: '20.0%', negative: false }],
    ['100000', '125000', { profitMinor: -25_000, marginText: '-25.0%', negative: true }],
    ['100000', '', null],
    ['', '5000', null],
  ])('of price %s and cost %s', (price, cost, expected) => {
    expect(profitPreview(base({ price, cost }))).toEqual(expected);
  });
});

describe('saving a product', () => {
  it.each([
    ['a blank name', { name: '  ' }, texts.nameRequired, false],
    ['no carton price', { price: '' }, texts.cartonPriceInvalid, false],
    ['a zero kilogram price', { saleMode: 'weight', price: '0' }, texts.kgPriceInvalid, false],
    ['0 pieces per carton', { piecesPerCarton: '0' }, texts.piecesInvalid, true],
    ['10,001 pieces per carton', { piecesPerCarton: '10001' }, texts.piecesInvalid, true],
    [
      'a custom piece price of 0',
      { piecePriceMode: 'custom', customPiecePrice: '0' },
      texts.customPieceInvalid,
      true,
    ],
    [
      'a package weight in words',
      { saleMode: 'weight', packageWeightKg: 'كيس' },
      texts.packageWeightInvalid,
      true,
    ],
    ['a cost in words', { cost: 'غالي' }, texts.costInvalid, true],
    ['opening kilograms in words', { saleMode: 'weight', openingKg: 'x' }, texts.openingKgInvalid, true],
    ['half an opening carton', { openingCartons: '1.5' }, texts.openingCartonsInvalid, true],
  ] as const)('refuses %s', (_, overrides, message, expandAdvanced) => {
    expect(productFromForm(base(overrides), 'co', NOW)).toEqual({ ok: false, message, expandAdvanced });
  });

  it('stores opening cartons as pieces for a new unit product', () => {
    const result = productFromForm(
      base({ piecesPerCarton: '24', openingCartons: '3', sku: ' ZT-1 ' }),
      'co',
      NOW,
    );
    expect(result).toMatchObject({
      ok: true,
      adjustStock: true,
      product: {
        warehouseBasePieces: 72,
        warehouseWeightMilli: 0,
        sku: 'ZT-1',
        pricePerKgMinor: 0,
        piecesPerCarton: 24,
      },
    });
  });

  it('builds a USD product priced by carton with a custom piece price', () => {
    const result = productFromForm(
      base({
        currency: 'USD',
        price: '14,50',
        piecePriceMode: 'custom',
        customPiecePrice: '1.5',
        cost: '10',
      }),
      'co',
      NOW,
    );
    expect(result).toMatchObject({
      ok: true,
      costMinor: 1_000,
      product: {
        baseCurrency: 'USD',
        cartonPriceMinor: 1_450,
        piecePriceMode: 'custom',
        customPiecePriceMinor: 150,
      },
    });
  });

  it('forces a weight product to one piece, automatic piece pricing and its kilogram price', () => {
    const result = productFromForm(
      base({
        saleMode: 'weight',
        price: '9000',
        piecesPerCarton: 'nonsense',
        piecePriceMode: 'custom',
        openingKg: '12.5',
        packageWeightKg: '',
      }),
      'co',
      NOW,
    );
    expect(result).toMatchObject({
      ok: true,
      product: {
        piecesPerCarton: 1,
        piecePriceMode: 'auto',
        pricePerKgMinor: 9_000,
        warehouseWeightMilli: 12_500,
        warehouseBasePieces: 0,
        packageWeightMilli: 0,
      },
    });
  });

  it('carries a stored product’s remembered stock and never adjusts it', () => {
    const form = editProductForm(testProduct({ warehouse_base_pieces: 7 }), null, company);
    const result = productFromForm({ ...form, price: '130000', openingCartons: 'ignored' }, 'co', NOW);
    expect(result).toMatchObject({
      ok: true,
      adjustStock: false,
      product: { id: 'p1', warehouseBasePieces: 7, cartonPriceMinor: 130_000 },
    });
  });
});

describe('the catalogue list', () => {
  const groups = [testGroup({ id: 'g1', name: 'زيوت' })];
  const products = [
    testProduct({ id: 'a', name: 'زيت دوار الشمس', group_id: 'g1', sku: 'OL-1' }),
    testProduct({ id: 'b', name: 'سكر أبيض', sale_mode: 'weight', group_id: '' }),
    testProduct({ id: 'c', name: 'رز', group_id: 'gone' }),
  ];
  const ids = (filter: Partial<Parameters<typeof filterProducts>[2]>) =>
    filterProducts(products, groups, { query: '', group: ALL, mode: 'all', ...filter }).map(
      (product) => product.id,
    );

  it.each([
    [{ query: 'زيت' }, ['a']],
    [{ query: 'ol-1' }, ['a']],
    [{ query: 'سكر ابيض' }, ['b']],
    [{ group: 'g1' }, ['a']],
    [{ group: UNGROUPED }, ['b', 'c']],
    [{ mode: 'weight' }, ['b']],
    [{ mode: 'unit', group: UNGROUPED }, ['c']],
  ] as const)('keeps %o: %o', (filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });

  it('counts products without an existing group', () => {
    expect(ungroupedCount(products, groups)).toBe(2);
  });

  it.each([
    [{ warehouse_base_pieces: 24, pieces_per_carton: 12 }, true],
    [{ warehouse_base_pieces: 25, pieces_per_carton: 12 }, false],
    [{ warehouse_base_pieces: 0, pieces_per_carton: 12 }, true],
    [{ warehouse_base_pieces: 1, pieces_per_carton: 0 }, true],
    [{ sale_mode: 'weight', warehouse_weight_milli: 5_000 }, true],
    [{ sale_mode: 'weight', warehouse_weight_milli: 5_001 }, false],
    [{ warehouse_base_pieces: 0, is_active: false }, false],
  ])('calls %o low: %s', (row, low) => {
    expect(isLowStock(testProduct(row))).toBe(low);
  });
});

describe('a new group’s name', () => {
  const groups = [testGroup({ name: 'المعلّبات' }), testGroup({ id: 'g2', name: 'أرز' })];
  it.each([
    ['   ', groupTexts.nameRequired],
    ['المعلبات', groupTexts.duplicate],
    ['ارز', groupTexts.duplicate],
    ['منظفات', null],
  ])('%j: %s', (name, refusal) => {
    expect(groupNameRefusal(name, groups)).toBe(refusal);
  });
});

describe('a stock count', () => {
  it('starts from whole cartons and the pieces left over', () => {
    expect(cartonsAndPieces(testProduct({ warehouse_base_pieces: 30, pieces_per_carton: 12 }))).toEqual({
      cartons: 2,
      pieces: 6,
    });
    expect(cartonsAndPieces(testProduct({ warehouse_base_pieces: -3 }))).toEqual({ cartons: 0, pieces: 0 });
  });

  it.each([
    [{}, { cartons: '2', pieces: '30', kg: '' }, { ok: true, patch: { warehouseBasePieces: 54 } }],
    [{}, { cartons: '2', pieces: '-1', kg: '' }, { ok: false, message: stockCountTexts.countsInvalid }],
    [
      { sale_mode: 'weight' },
      { cartons: '', pieces: '', kg: '12.5' },
      { ok: true, patch: { warehouseWeightMilli: 12_500 } },
    ],
    [
      { sale_mode: 'weight' },
      { cartons: '', pieces: '', kg: 'كثير' },
      { ok: false, message: stockCountTexts.weightInvalid },
    ],
  ])('of %o reads %o', (row, fields, expected) => {
    expect(readStockCount(testProduct(row), fields)).toEqual(expected);
  });
});
