// What the product list shows: which products match the group and the search, and each row's
// price and stock texts in the invoice currency.
import type { Product, ProductGroup } from '../../../core/store';
import { formatMilliGrouped } from '../../../core/store';
import { queryMatcher } from '../../../map/search';
import { splitCartonsPieces } from '../../../core/rules/invoice';
import { posText } from './posTexts';

export const ALL_GROUPS = '';

export function visibleProducts(products: readonly Product[], groupId: string, query: string): Product[] {
  const matches = queryMatcher(query);
  return products.filter(
    (product) => (groupId === ALL_GROUPS || product.groupId === groupId) && matches(product.name),
  );
}

/** The group chips appear with two groups or more, in their sort order. */
export function groupChips(groups: readonly ProductGroup[]): ProductGroup[] {
  if (groups.length < 2) return [];
  return [...groups].sort((a, b) => a.sortOrder - b.sortOrder);
}

export function stockText(product: Product): string {
  if (product.saleMode === 'weight') {
    return product.warehouseWeightMilli <= 0
      ? posText.outOfStock
      : `${formatMilliGrouped(product.warehouseWeightMilli)} ${posText.perKg}`;
  }
  const { cartons, pieces } = splitCartonsPieces(product.warehouseBasePieces, product.piecesPerCarton);
  if (cartons <= 0 && pieces <= 0) return posText.outOfStock;
  const parts = [cartons !== 0 ? `${cartons}ك` : '', pieces !== 0 ? `${pieces}ق` : ''].filter(
    (part) => part !== '',
  );
  return parts.join(' + ');
}
