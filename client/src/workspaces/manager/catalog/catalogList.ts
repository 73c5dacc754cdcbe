// The catalogue list's filters and counts, the stock count dialog's reading of its fields, and
// the duplicate check of a new group's name.
import type { Product, ProductGroup } from '../../../core/store';
import { queryMatcher, normalizeSearchText } from '../../../map/search';
import { parseKgEntry, parseWholeCount } from '../shared/amountEntry';

export const UNGROUPED = '__ungrouped__';
export const ALL = 'all';

export type ModeFilter = 'all' | 'unit' | 'weight';

export interface CatalogFilter {
  query: string;
  group: string;
  mode: ModeFilter;
}

function isUngrouped(product: Product, groupIds: ReadonlySet<string>): boolean {
  return product.groupId === '' || !groupIds.has(product.groupId);
}

export function filterProducts(
  products: readonly Product[],
  groups: readonly ProductGroup[],
  filter: CatalogFilter,
): Product[] {
  const groupIds = new Set(groups.map((group) => group.id));
  const matches = queryMatcher(filter.query);
  return products.filter(
    (product) =>
      (filter.mode === 'all' || product.saleMode === filter.mode) &&
      (filter.group === ALL ||
        (filter.group === UNGROUPED ? isUngrouped(product, groupIds) : product.groupId === filter.group)) &&
      (matches(product.name) || (product.sku !== undefined && matches(product.sku))),
  );
}

export function ungroupedCount(products: readonly Product[], groups: readonly ProductGroup[]): number {
  const groupIds = new Set(groups.map((group) => group.id));
  return products.filter((product) => isUngrouped(product, groupIds)).length;
}

export const groupTexts = {
  nameRequired: 'يرجى إدخال اسم الزمرة.',
  duplicate: 'توجد زمرة مسجلة بهذا الاسم مسبقاً.',
} as const;

/** The refusal of a new group's name, or null when it may be added. */
export function groupNameRefusal(name: string, groups: readonly ProductGroup[]): string | null {
  const normal = normalizeSearchText(name);
  if (normal === '') return groupTexts.nameRequired;
  return groups.some((group) => normalizeSearchText(group.name) === normal) ? groupTexts.duplicate : null;
}

export const stockCountTexts = {
  weightInvalid: 'يرجى إدخال كمية الوزن بالأرقام فقط (مثال: 12.5 أو 0).',
  countsInvalid: 'يرجى إدخال أعداد صحيحة غير سالبة للكراتين والقطع المفردة.',
} as const;

/** The fields a count starts from: whole cartons and the pieces left over. */
export function cartonsAndPieces(product: Product): { cartons: number; pieces: number } {
  const stock = Math.max(0, product.warehouseBasePieces);
  const per = Math.max(1, product.piecesPerCarton);
  return { cartons: Math.floor(stock / per), pieces: stock % per };
}

export type StockCountReading =
  | { ok: true; patch: { warehouseBasePieces: number } | { warehouseWeightMilli: number } }
  | { ok: false; message: string };

export function readStockCount(
  product: Product,
  fields: { kg: string; cartons: string; pieces: string },
): StockCountReading {
  if (product.saleMode === 'weight') {
    const milli = parseKgEntry(fields.kg);
    return milli === null
      ? { ok: false, message: stockCountTexts.weightInvalid }
      : { ok: true, patch: { warehouseWeightMilli: milli } };
  }
  const cartons = parseWholeCount(fields.cartons);
  const pieces = parseWholeCount(fields.pieces);
  if (cartons === null || pieces === null) return { ok: false, message: stockCountTexts.countsInvalid };
  return {
    ok: true,
    patch: { warehouseBasePieces: cartons * Math.max(1, product.piecesPerCarton) + pieces },
  };
}
