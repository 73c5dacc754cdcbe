import { describe, expect, it } from 'vitest';
import { priceOverridePolicy } from '../../../core/rules/invoice';
import { returnLineFrom, saleLineFrom, withDefaultReason, type LineForm } from './lineForm';
import { pricing, rice, tea } from '../../../core/rules/invoice/testCatalogue';

const form = (overrides: Partial<LineForm> = {}): LineForm => ({
  mode: 'sale',
  unit: 'carton',
  quantityText: '2',
  weightText: '',
  isBonusFree: false,
  overrideOn: false,
  priceText: '',
  overrideReason: '',
  condition: 'sellable',
  returnReason: '',
  ...overrides,
});

const refusal = (outcome: { ok: boolean; reason?: string }) => (outcome.ok ? null : outcome.reason);

describe('saleLineFrom', () => {
  it.each<[string, Partial<LineForm>, string]>([
    ['a weight of zero', { unit: 'kg', weightText: '0' }, 'يرجى إدخال وزن صحيح أكبر من صفر'],
    ['a fractional count', { quantityText: '1.5' }, 'الكمية يجب أن تكون عدداً صحيحاً موجباً بدون كسور'],
    ['an empty override price', { overrideOn: true, priceText: '' }, 'يرجى إدخال سعر معدّل صحيح أكبر من صفر'],
    [
      'an override beyond the cap',
      { overrideOn: true, priceText: '26401' },
      'التعديل يتجاوز السقف المسموح به (±10%).',
    ],
  ])('refuses %s', (_, overrides, reason) => {
    const product = overrides.unit === 'kg' ? rice : tea;
    expect(refusal(saleLineFrom(form(overrides), product, pricing()))).toBe(reason);
  });

  it('checks the quantity before the override', () => {
    const outcome = saleLineFrom(
      form({ quantityText: '', overrideOn: true, priceText: 'x' }),
      tea,
      pricing(),
    );
    expect(refusal(outcome)).toBe('يرجى إدخال كمية صحيحة أكبر من صفر');
  });

  it('refuses an override without the permission', () => {
    const context = {
      ...pricing(),
      policy: priceOverridePolicy(false, { canOverridePrice: false, maxOverridePercent: null }),
    };
    const outcome = saleLineFrom(form({ overrideOn: true, priceText: '25000' }), tea, context);
    expect(refusal(outcome)).toBe('صلاحية تعديل السعر غير مفعّلة لهذا الحساب.');
  });

  it('refuses an unpriced paid line but lets it go as bonus', () => {
    const unpriced = { ...tea, cartonPriceMinor: 0 };
    expect(refusal(saleLineFrom(form(), unpriced, pricing()))).toBe(
      'سعر هذه المادة غير محدد بالعملة الحالية — يرجى مراجعة الكتالوج.',
    );
    const bonus = saleLineFrom(
      form({ isBonusFree: true, overrideOn: true, priceText: '1' }),
      unpriced,
      pricing(),
    );
    expect(
      bonus.ok && [bonus.line.soldUnitPriceMinor, bonus.line.lineTotalMinor, bonus.line.basePieces],
    ).toEqual([0, 0, 48]);
  });

  it('marks an override only when the price differs, with a default reason', () => {
    const same = saleLineFrom(form({ overrideOn: true, priceText: '24000' }), tea, pricing());
    expect(same.ok && same.line.isPriceOverridden).toBe(false);
    const changed = saleLineFrom(form({ overrideOn: true, priceText: '22,000' }), tea, pricing());
    if (!changed.ok) throw new Error(changed.reason);
    expect([
      changed.line.soldUnitPriceMinor,
      changed.line.lineTotalMinor,
      changed.line.isPriceOverridden,
    ]).toEqual([22000, 44000, true]);
    expect(withDefaultReason(changed.line).overrideReason).toBe('تعديل ميداني');
  });

  it('prices a kg line by the grams', () => {
    const outcome = saleLineFrom(form({ unit: 'kg', weightText: '0.333' }), rice, pricing());
    expect(
      outcome.ok && [outcome.line.quantity, outcome.line.quantityMilli, outcome.line.lineTotalMinor],
    ).toEqual([1, 333, 2414]);
  });
});

describe('returnLineFrom', () => {
  it('prices a return at the official price and keeps its condition and reason', () => {
    const outcome = returnLineFrom(
      form({
        mode: 'return',
        unit: 'piece',
        quantityText: '5',
        condition: 'damaged',
        returnReason: ' مكسور ',
      }),
      tea,
      pricing(),
    );
    expect(outcome.ok && outcome.line).toMatchObject({
      unitPriceMinor: 1000,
      lineTotalMinor: 5000,
      condition: 'damaged',
      reason: 'مكسور',
    });
  });

  it('refuses a return of an unpriced product', () => {
    expect(
      refusal(returnLineFrom(form({ mode: 'return' }), { ...tea, cartonPriceMinor: 0 }, pricing())),
    ).toBe('سعر هذه المادة غير محدد بالعملة الحالية — تعذّر احتساب قيمة المرتجع.');
  });
});
