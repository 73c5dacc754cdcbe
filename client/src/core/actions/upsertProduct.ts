// A product created or edited by the manager. Only a new product, or an explicit stock
// adjustment, carries its stock: an edit of prices never overwrites the live warehouse count,
// even when a pull changed it while the editor was open.
import type { Product } from '../store';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { catalogueWriter } from './catalogueRules';
import type { WriteContext } from './writeContext';

export interface UpsertProductInput {
  product: Product;
  adjustStock: boolean;
}

export async function upsertProduct(context: WriteContext, input: UpsertProductInput): Promise<Product> {
  const { user, company } = catalogueWriter(context);
  const { db } = context;
  let saved = input.product;
  await db.transaction('rw', [db.products, db.outbox], async () => {
    const stored = await db.products.get(input.product.id);
    const keepStock = stored !== undefined && !input.adjustStock;
    saved = {
      ...input.product,
      companyId: company.id,
      warehouseBasePieces: keepStock ? stored.warehouseBasePieces : input.product.warehouseBasePieces,
      warehouseWeightMilli: keepStock ? stored.warehouseWeightMilli : input.product.warehouseWeightMilli,
      updatedAt: new Date(context.now()).toISOString(),
    };
    await db.products.put(saved);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'product',
        entityId: saved.id,
        payload: { ...saved, adjustStock: input.adjustStock },
      },
      context.now,
    );
  });
  return saved;
}

export const PRODUCT_SAVED_TEXT = 'تم حفظ المادة ومزامنة أسعارها تلقائياً مع جميع المندوبين';
