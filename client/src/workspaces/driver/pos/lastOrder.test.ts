import { describe, expect, it } from 'vitest';
import type { Invoice } from '../../../core/store';
import { saleLine } from '../../../core/rules/invoice/testLines';
import { pickLastOrder, quickProducts, repeatLastOrder } from './lastOrder';
import { pricing, rice, tea } from '../../../core/rules/invoice/testCatalogue';

const invoice = (
  id: string,
  createdAt: string,
  lines: Invoice['lines'],
  status: Invoice['status'] = 'posted',
) => ({ id, createdAt, lines, status }) as Invoice;
const products = pricing().products;

describe('pickLastOrder', () => {
  it('takes the newest standing invoice that sold an active product', () => {
    const invoices = [
      invoice('old', '2025-03-01T08:00:00Z', [saleLine({ productId: 'p-tea' })]),
      invoice('voided', '2025-03-03T08:00:00Z', [saleLine({ productId: 'p-tea' })], 'voided'),
      invoice('gone', '2025-03-02T08:00:00Z', [saleLine({ productId: 'p-gone' })]),
    ];
    expect(pickLastOrder(invoices, products)?.id).toBe('old');
    expect(pickLastOrder(invoices.slice(1), products)?.id).toBe('gone');
    expect(pickLastOrder([], products)).toBeNull();
  });
});

describe('repeatLastOrder', () => {
  it('rebuilds the paid lines at the official prices with new ids', () => {
    const order = invoice('i', '2025-03-01T08:00:00Z', [
      saleLine({
        id: 'x',
        productId: 'p-tea',
        unit: 'carton',
        quantity: 2,
        soldUnitPriceMinor: 30000,
        isPriceOverridden: true,
      }),
      saleLine({ id: 'y', productId: 'p-tea', isBonusFree: true, soldUnitPriceMinor: 0 }),
    ]);
    const outcome = repeatLastOrder(order, pricing());
    if (outcome.kind !== 'loaded') throw new Error(outcome.kind);
    expect(
      outcome.lines.map((line) => [line.quantity, line.soldUnitPriceMinor, line.isPriceOverridden]),
    ).toEqual([[2, 24000, false]]);
    expect(outcome.lines[0]?.id).not.toBe('x');
  });

  it.each<[string, Invoice | null, string]>([
    ['no order', null, 'nothing'],
    ['an order without lines', invoice('i', '', []), 'nothing'],
  ])('does nothing for %s', (_, order, kind) => {
    expect(repeatLastOrder(order, pricing()).kind).toBe(kind);
  });

  it.each<[string, Invoice['lines'], string]>([
    [
      'only bonus lines',
      [saleLine({ isBonusFree: true })],
      'آخر فاتورة لهذا الزبون تحتوي على بونص مجاني فقط',
    ],
    [
      'products no longer sold',
      [saleLine({ productId: 'p-gone' })],
      'مواد الطلب السابق غير متوفرة حالياً في الكتالوج النشط',
    ],
  ])('refuses %s', (_, lines, reason) => {
    expect(repeatLastOrder(invoice('i', '', lines), pricing())).toEqual({ kind: 'refused', reason });
  });
});

describe('quickProducts', () => {
  it('lists distinct active products in line order, eight at most', () => {
    const lines = [
      saleLine({ productId: 'p-rice' }),
      saleLine({ productId: 'p-tea' }),
      saleLine({ productId: 'p-rice' }),
      saleLine({ productId: 'p-gone' }),
    ];
    expect(quickProducts(invoice('i', '', lines), products).map((product) => product.id)).toEqual([
      rice.id,
      tea.id,
    ]);
    const many = Array.from({ length: 10 }, (_, index) => ({ ...tea, id: `p${index}` }));
    const manyLines = many.map((product) => saleLine({ productId: product.id }));
    expect(quickProducts(invoice('i', '', manyLines), pricing(many).products)).toHaveLength(8);
  });
});
