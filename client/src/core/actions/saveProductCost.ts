// The manager's indicative cost of a product: a note on this device only, for the profit
// preview. It is never queued, pulled or backed up, so it needs no outbox entry.
import { metaKeys, type Currency } from '../store';
import type { WriteContext } from './writeContext';

export interface ProductCostInput {
  productId: string;
  /** Minor units of `currency`; 0 or less removes the note. */
  minor: number;
  currency: Currency;
}

export async function saveProductCost(context: WriteContext, input: ProductCostInput): Promise<void> {
  const key = metaKeys.productCost(input.productId);
  const minor = Number.isFinite(input.minor) ? Math.round(input.minor) : 0;
  if (minor > 0) {
    await context.db.meta.put({ key, value: JSON.stringify({ minor, cur: input.currency }) });
  } else {
    await context.db.meta.delete(key);
  }
}

/** A stored cost note in its own currency, or null. A bare number is in the product's currency. */
export function readProductCost(
  value: string | undefined,
  productCurrency: Currency,
): { minor: number; currency: Currency } | null {
  if (value === undefined) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    return null;
  }
  if (typeof parsed === 'number') {
    return Number.isFinite(parsed) && parsed > 0
      ? { minor: Math.round(parsed), currency: productCurrency }
      : null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { minor, cur } = parsed as { minor?: unknown; cur?: unknown };
  if (typeof minor !== 'number' || !Number.isFinite(minor) || minor <= 0) return null;
  return {
    minor: Math.round(minor),
    currency: cur === 'USD' ? 'USD' : cur === 'SYP' ? 'SYP' : productCurrency,
  };
}
