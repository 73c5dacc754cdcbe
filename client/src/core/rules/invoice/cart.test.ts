import { describe, expect, it } from 'vitest';
import { returnLine, saleLine } from './testLines';
import {
  placeReturnLine,
  placeSaleLine,
  repriceCart,
  returnLineRefusal,
  saleLineRefusal,
  stepCartons,
  type Cart,
} from './cart';
import { pricing, rice, tea } from './testCatalogue';
import { MAX_INVOICE_LINES, TOO_MANY_LINES_TEXT, TOO_MANY_RETURNS_TEXT } from './limits';
import { MAX_LINE_QUANTITY, QUANTITY_TOO_LARGE } from './quantityInput';

const carton = (overrides = {}) =>
  saleLine({
    id: 'a',
    unit: 'carton',
    quantity: 1,
    basePieces: 24,
    officialUnitPriceMinor: 24000,
    soldUnitPriceMinor: 24000,
    lineTotalMinor: 24000,
    ...overrides,
  });

describe('placeSaleLine', () => {
  it('adds two identical carton lines into one', () => {
    const lines = placeSaleLine([carton()], carton({ id: 'b', quantity: 2, basePieces: 48 }), null);
    expect(lines.map((line) => [line.id, line.quantity, line.basePieces, line.lineTotalMinor])).toEqual([
      ['a', 3, 72, 72000],
    ]);
  });

  it.each([
    ['an overridden price', { soldUnitPriceMinor: 25000, isPriceOverridden: true }],
    ['a bonus line', { soldUnitPriceMinor: 0, officialUnitPriceMinor: 0, isBonusFree: true }],
    ['another unit', { unit: 'piece' as const, soldUnitPriceMinor: 24000 }],
  ])('keeps %s apart', (_, overrides) => {
    expect(placeSaleLine([carton()], carton({ id: 'b', ...overrides }), null)).toHaveLength(2);
  });

  it('moves an edited line onto its twin and removes it', () => {
    const edited = carton({
      id: 'b',
      soldUnitPriceMinor: 25000,
      isPriceOverridden: true,
      overrideReason: 'عرض',
    });
    const back = carton({ id: 'b', quantity: 4, basePieces: 96 });
    const lines = placeSaleLine([carton(), edited], back, 'b');
    expect(lines.map((line) => [line.id, line.quantity, line.isPriceOverridden])).toEqual([['a', 5, false]]);
  });

  it('keeps the old reason when the merged override carries none', () => {
    const first = carton({ soldUnitPriceMinor: 25000, isPriceOverridden: true, overrideReason: 'عرض' });
    const lines = placeSaleLine(
      [first],
      carton({ id: 'b', soldUnitPriceMinor: 25000, isPriceOverridden: true }),
      null,
    );
    expect(lines[0]?.overrideReason).toBe('عرض');
  });

  it('replaces the edited line in place when nothing matches', () => {
    const lines = placeSaleLine([carton(), carton({ id: 'b', unit: 'piece' })], carton({ quantity: 7 }), 'a');
    expect(lines.map((line) => [line.id, line.quantity])).toEqual([
      ['a', 7],
      ['b', 1],
    ]);
  });

  it('adds the grams of kg lines', () => {
    const kg = (id: string, milli: number) =>
      saleLine({
        id,
        productId: 'p-rice',
        unit: 'kg',
        quantity: 1,
        quantityMilli: milli,
        basePieces: milli,
        soldUnitPriceMinor: 7250,
      });
    const [merged] = placeSaleLine([kg('a', 500)], kg('b', 333), null);
    expect([merged?.quantityMilli, merged?.basePieces, merged?.lineTotalMinor]).toEqual([833, 833, 6039]);
  });
});

describe('placeReturnLine', () => {
  it('merges by product, unit and condition only', () => {
    const sellable = placeReturnLine(
      [returnLine({ id: 'a' })],
      returnLine({ id: 'b', quantity: 2, basePieces: 2 }),
      null,
    );
    expect(sellable.map((line) => [line.quantity, line.lineTotalMinor])).toEqual([[3, 3000]]);
    expect(
      placeReturnLine([returnLine({ id: 'a' })], returnLine({ id: 'b', condition: 'damaged' }), null),
    ).toHaveLength(2);
  });
});

describe('stepCartons', () => {
  it('creates, counts up and removes the plain carton line at the current price', () => {
    const one = stepCartons([], tea, 1, pricing(), 'no price');
    if (!one.ok) throw new Error(one.reason);
    expect(one.lines.map((line) => [line.quantity, line.basePieces, line.lineTotalMinor])).toEqual([
      [1, 24, 24000],
    ]);
    const dearer = { ...tea, cartonPriceMinor: 30000, name: 'شاي أخضر' };
    const two = stepCartons(one.lines, dearer, 1, pricing(), 'no price');
    if (!two.ok) throw new Error(two.reason);
    expect(two.lines.map((line) => [line.productName, line.quantity, line.lineTotalMinor])).toEqual([
      ['شاي أخضر', 2, 60000],
    ]);
    const oneLess = stepCartons(two.lines, tea, -1, pricing(), '');
    if (!oneLess.ok) throw new Error(oneLess.reason);
    expect(oneLess.lines.map((line) => [line.productName, line.quantity, line.lineTotalMinor])).toEqual([
      ['شاي', 1, 24000],
    ]);
    expect(stepCartons(oneLess.lines, tea, -1, pricing(), '')).toEqual({ ok: true, lines: [] });
  });

  it('leaves an overridden carton line alone', () => {
    const overridden = carton({ productId: 'p-tea', soldUnitPriceMinor: 25000, isPriceOverridden: true });
    const result = stepCartons([overridden], tea, 1, pricing(), '');
    expect(result.ok && result.lines.map((line) => [line.isPriceOverridden, line.quantity])).toEqual([
      [true, 1],
      [false, 1],
    ]);
  });

  it('refuses to add a product without a price', () => {
    expect(stepCartons([], { ...tea, cartonPriceMinor: 0 }, 1, pricing(), 'no price')).toEqual({
      ok: false,
      reason: 'no price',
    });
  });
});

describe('the limits of one invoice in the cart', () => {
  const teaCartons = (quantity: number) =>
    carton({ productId: 'p-tea', quantity, basePieces: quantity * 24, piecesPerCarton: 24 });
  /** A full list of lines of other products, then the given ones. */
  const full = <T>(make: (at: number) => T, extra: T[] = []) => [
    ...Array.from({ length: MAX_INVOICE_LINES - extra.length }, (_, at) => make(at)),
    ...extra,
  ];
  const otherSale = (at: number) => saleLine({ id: `o${at}`, productId: `p-${at}` });
  const otherReturn = (at: number) => returnLine({ id: `o${at}`, productId: `p-${at}` });

  it.each([
    ['counts up to the ceiling', [teaCartons(MAX_LINE_QUANTITY - 1)], 1, MAX_LINE_QUANTITY],
    ['stops at the ceiling', [teaCartons(MAX_LINE_QUANTITY)], 1, QUANTITY_TOO_LARGE],
    ['counts down from the ceiling', [teaCartons(MAX_LINE_QUANTITY)], -1, MAX_LINE_QUANTITY - 1],
    ['counts down a line above the ceiling', [teaCartons(MAX_LINE_QUANTITY + 5)], -1, MAX_LINE_QUANTITY + 4],
    ['adds no line past the last one', full(otherSale), 1, TOO_MANY_LINES_TEXT],
    ['counts up a line of a full invoice', full(otherSale, [teaCartons(3)]), 1, 4],
  ] as const)('the carton stepper %s', (_, lines, step, expected) => {
    const outcome = stepCartons(lines, tea, step, pricing(), 'no price');
    const teaLine = outcome.ok ? outcome.lines.find((line) => line.productId === 'p-tea') : undefined;
    expect(outcome.ok ? teaLine?.quantity : outcome.reason).toBe(expected);
  });

  it.each([
    ['joins up to the ceiling', [teaCartons(MAX_LINE_QUANTITY - 1)], teaCartons(1), null, null],
    [
      'refuses to join past the ceiling',
      [teaCartons(MAX_LINE_QUANTITY)],
      teaCartons(1),
      null,
      QUANTITY_TOO_LARGE,
    ],
    ['refuses a line past the last one', full(otherSale), teaCartons(1), null, TOO_MANY_LINES_TEXT],
    ['joins a twin in a full invoice', full(otherSale, [teaCartons(2)]), teaCartons(1), null, null],
    ['replaces the edited line of a full invoice', full(otherSale), saleLine({ id: 'o3' }), 'o3', null],
  ] as const)('a sale line %s', (_, lines, line, editingId, refusal) => {
    expect(saleLineRefusal(lines, line, editingId)).toBe(refusal);
  });

  it('never refuses weights by the unit ceiling: a kg line stays one unit', () => {
    const kg = (id: string, milli: number) =>
      saleLine({ id, productId: 'p-rice', unit: 'kg', quantityMilli: milli, basePieces: milli });
    expect(saleLineRefusal([kg('a', 99_999_999)], kg('b', 99_999_999), null)).toBeNull();
  });

  it.each([
    ['joins up to the ceiling', MAX_LINE_QUANTITY - 1, [], null],
    ['refuses to join past the ceiling', MAX_LINE_QUANTITY, [], QUANTITY_TOO_LARGE],
    ['refuses a return past the last one', null, full(otherReturn), TOO_MANY_RETURNS_TEXT],
  ] as const)('a return %s', (_, twin, others, refusal) => {
    const returns = twin === null ? [...others] : [returnLine({ id: 'a', quantity: twin, basePieces: twin })];
    expect(returnLineRefusal(returns, returnLine({ id: 'b' }), null)).toBe(refusal);
  });
});

describe('repriceCart', () => {
  const cartOf = (lines: Cart['lines'], returns: Cart['returns'] = []): Cart => ({
    lines,
    returns,
    notes: '',
  });
  const keep = { keepBonus: true, keepOverrides: true };

  it('returns the same cart when nothing changed', () => {
    const cart = cartOf([carton({ productId: 'p-tea' })]);
    expect(repriceCart(cart, pricing(), keep)).toBe(cart);
  });

  it('follows a new catalogue price and drops lines of missing, inactive or unpriced products', () => {
    const cart = cartOf([
      carton({ id: 'a', productId: 'p-tea' }),
      carton({ id: 'b', productId: 'p-gone' }),
      saleLine({
        id: 'c',
        productId: 'p-rice',
        unit: 'kg',
        quantityMilli: 2000,
        basePieces: 2000,
        soldUnitPriceMinor: 1,
      }),
    ]);
    const dearer = { ...tea, cartonPriceMinor: 26000 };
    const result = repriceCart(cart, pricing([dearer, { ...rice, isActive: false }]), keep);
    expect(result.lines.map((line) => [line.id, line.lineTotalMinor])).toEqual([['a', 26000]]);
    const unpriced = repriceCart(cart, pricing([{ ...tea, cartonPriceMinor: 0 }]), keep);
    expect(unpriced.lines).toEqual([]);
  });

  it('keeps an override only while it stays within the cap', () => {
    const cart = cartOf([
      carton({
        productId: 'p-tea',
        soldUnitPriceMinor: 26000,
        isPriceOverridden: true,
        overrideReason: 'عرض',
      }),
    ]);
    expect(repriceCart(cart, pricing(), keep).lines[0]).toMatchObject({
      soldUnitPriceMinor: 26000,
      isPriceOverridden: true,
    });
    const tighter = repriceCart(cart, pricing([tea], 5), keep).lines[0];
    expect(tighter).toMatchObject({ soldUnitPriceMinor: 24000, isPriceOverridden: false });
    expect(tighter?.overrideReason).toBeUndefined();
    expect(
      repriceCart(cart, pricing(), { keepBonus: true, keepOverrides: false }).lines[0]?.soldUnitPriceMinor,
    ).toBe(24000);
  });

  it('turns the units to the product sale mode with at least one unit or gram', () => {
    const cart = cartOf([
      saleLine({ id: 'a', productId: 'p-rice', unit: 'carton', quantity: 3 }),
      saleLine({ id: 'b', productId: 'p-tea', unit: 'piece', quantity: 0 }),
    ]);
    const [kg, piece] = repriceCart(cart, pricing(), keep).lines;
    expect([kg?.unit, kg?.quantity, kg?.quantityMilli, kg?.lineTotalMinor]).toEqual(['kg', 1, 1000, 7250]);
    expect([piece?.unit, piece?.quantity, piece?.soldUnitPriceMinor]).toEqual(['piece', 1, 1000]);
  });

  it('keeps bonus lines free unless asked to drop the flag', () => {
    const bonus = carton({
      productId: 'p-tea',
      isBonusFree: true,
      soldUnitPriceMinor: 0,
      officialUnitPriceMinor: 0,
    });
    expect(repriceCart(cartOf([bonus]), pricing(), keep).lines[0]?.lineTotalMinor).toBe(0);
    expect(
      repriceCart(cartOf([bonus]), pricing(), { keepBonus: false, keepOverrides: false }).lines[0]
        ?.lineTotalMinor,
    ).toBe(24000);
  });

  it('re-prices returns at the official price and drops unpriced ones', () => {
    const cart = cartOf([], [returnLine({ productId: 'p-tea', quantity: 2, unitPriceMinor: 1 })]);
    expect(repriceCart(cart, pricing(), keep).returns[0]?.lineTotalMinor).toBe(2000);
    expect(repriceCart(cart, pricing([{ ...tea, cartonPriceMinor: 0 }]), keep).returns).toEqual([]);
  });
});
