// A new product group, placed after the company's existing groups.
import { newId, type ProductGroup } from '../store';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { catalogueWriter } from './catalogueRules';
import type { WriteContext } from './writeContext';

/** The new group, or null for a blank name. */
export async function addProductGroup(
  context: WriteContext,
  input: { name: string },
): Promise<ProductGroup | null> {
  const { user, company } = catalogueWriter(context);
  const name = input.name.trim();
  if (name === '') return null;
  const { db } = context;
  return db.transaction('rw', [db.productGroups, db.outbox], async () => {
    const count = await db.productGroups.where('companyId').equals(company.id).count();
    const group: ProductGroup = {
      id: newId(),
      companyId: company.id,
      name,
      sortOrder: count + 1,
      updatedAt: new Date(context.now()).toISOString(),
    };
    await db.productGroups.put(group);
    await enqueueOutbox(
      db,
      {
        companyId: company.id,
        actorUserId: user.id,
        entityType: 'product_group',
        entityId: group.id,
        payload: group,
      },
      context.now,
    );
    return group;
  });
}

export function groupAddedText(name: string): string {
  return `تمت إضافة الزمرة «${name}»`;
}
