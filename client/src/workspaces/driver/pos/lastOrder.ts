// The customer's last order for "repeat": the newest standing invoice that sold something still
// in the catalogue, else simply the newest standing one.
import type { Invoice, InvoiceLine, Product } from '../../../core/store';
import { repriceCart, type PricingContext } from '../../../core/rules/invoice/cart';
import { posText } from './posTexts';

export function pickLastOrder(
  invoices: readonly Invoice[],
  products: ReadonlyMap<string, Product>,
): Invoice | null {
  const standing = invoices
    .filter((invoice) => invoice.status !== 'voided')
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  const isActive = (id: string) => {
    const product = products.get(id);
    return product !== undefined && product.isActive !== false;
  };
  const sellsActive = (invoice: Invoice) =>
    invoice.lines.some((line) => !line.isBonusFree && isActive(line.productId));
  return standing.find(sellsActive) ?? standing[0] ?? null;
}

/** The order's paid lines at today's official prices, with new ids. */
export function repeatedLines(order: Invoice, context: PricingContext): InvoiceLine[] {
  const paid = order.lines.filter((line) => !line.isBonusFree);
  return repriceCart({ lines: paid, returns: [], notes: '' }, context, {
    keepBonus: false,
    keepOverrides: false,
    freshIds: true,
  }).lines;
}

export type RepeatOutcome =
  { kind: 'nothing' } | { kind: 'refused'; reason: string } | { kind: 'loaded'; lines: InvoiceLine[] };

export function repeatLastOrder(order: Invoice | null, context: PricingContext): RepeatOutcome {
  if (!order || order.lines.length === 0) return { kind: 'nothing' };
  if (order.lines.every((line) => line.isBonusFree))
    return { kind: 'refused', reason: posText.lastOrderBonusOnly };
  const lines = repeatedLines(order, context);
  if (lines.length === 0) return { kind: 'refused', reason: posText.lastOrderUnavailable };
  return { kind: 'loaded', lines };
}

/** Up to eight distinct active products of the order, in line order, for quick adding. */
export function quickProducts(order: Invoice | null, products: ReadonlyMap<string, Product>): Product[] {
  if (!order) return [];
  const seen = new Set<string>();
  const result: Product[] = [];
  for (const line of order.lines) {
    const product = products.get(line.productId);
    if (!product || product.isActive === false || seen.has(product.id)) continue;
    seen.add(product.id);
    result.push(product);
    if (result.length === 8) break;
  }
  return result;
}
