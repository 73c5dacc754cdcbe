// A warehouse count: the absolute stock the manager counted, not a difference, so a count sent
// twice leaves the same stock.
import type { Product } from '../store';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { catalogueWriter } from './catalogueRules';
import type { WriteContext } from './writeContext';

export interface StockPatch {
  warehouseBasePieces?: number;
  warehouseWeightMilli?: number;
}

export interface AdjustProductStockInput {
  productId: string;
  patch: StockPatch;
}

/** The patch as it is applied: rounded, at least 0; null when a field is not a finite number. */
export function cleanStockPatch(patch: StockPatch): StockPatch | null {
  const clean: StockPatch = {};
  for (const field of ['warehouseBasePieces', 'warehouseWeightMilli'] as const) {
    const value = patch[field];
    if (value === undefined) continue;
    if (typeof value !== 'number' || !Number.isFinite(value)) return null;
    clean[field] = Math.max(0, Math.round(value));
  }
  return Object.keys(clean).length === 0 ? null : clean;
}

/** The updated product, or null when nothing was written (no product, or no usable count). */
export async function adjustProductStock(
  context: WriteContext,
  input: AdjustProductStockInput,
): Promise<Product | null> {
  const { user, company } = catalogueWriter(context);
  const patch = cleanStockPatch(input.patch);
  if (patch === null) return null;
  const { db } = context;
  return db.transaction('rw', [db.products, db.outbox], async () => {
    const stored = await db.products.get(input.productId);
    if (!stored || stored.companyId !== company.id) return null;
    const updated: Product = { ...stored, ...patch, updatedAt: new Date(context.now()).toISOString() };
    await db.products.put(updated);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'adjust_product_stock',
        entityId: stored.id,
        payload: patch,
      },
      context.now,
    );
    return updated;
  });
}

export function stockAdjustedText(name: string): string {
  return `تم تحديث مخزون «${name}» بنجاح`;
}
