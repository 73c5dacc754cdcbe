// When a product's warehouse stock counts as running low: at most 5 kg for goods sold by
// weight, at most two cartons (and never below one piece) for goods sold by the carton.
import type { Product } from '../../../core/store';

export const LOW_WEIGHT_MILLI = 5_000;

export function stockOf(product: Product): number {
  return product.saleMode === 'weight' ? product.warehouseWeightMilli : product.warehouseBasePieces;
}

export function isLowStock(product: Product): boolean {
  if (!product.isActive) return false;
  if (product.saleMode === 'weight') return product.warehouseWeightMilli <= LOW_WEIGHT_MILLI;
  return product.warehouseBasePieces <= Math.max(1, 2 * product.piecesPerCarton);
}
