// The company's catalogue as the sale screens read it.
import type { ZelvoraDatabase } from '../database';
import type { Product, ProductGroup } from '../records';

export function companyProducts(db: ZelvoraDatabase, companyId: string): Promise<Product[]> {
  return db.products.where('companyId').equals(companyId).toArray();
}

export function companyProductGroups(db: ZelvoraDatabase, companyId: string): Promise<ProductGroup[]> {
  return db.productGroups.where('companyId').equals(companyId).toArray();
}

export function activeProductCount(db: ZelvoraDatabase, companyId: string): Promise<number> {
  return db.products
    .where('companyId')
    .equals(companyId)
    .filter((product) => product.isActive)
    .count();
}
