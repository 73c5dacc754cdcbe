import type { Product, ProductGroup } from '../records';
import {
  asRow,
  currency,
  flag,
  int,
  intAtLeast,
  intNonNegative,
  intNonNegativeOpt,
  nowIso,
  optional,
  text,
  textOpt,
} from '../readRules';

export function productGroupFromRow(input: unknown): ProductGroup {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    name: text(row.name),
    sortOrder: int(row.sort_order),
    ...optional('updatedAt', textOpt(row.updated_at)),
  };
}

export function productFromRow(input: unknown): Product {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    groupId: text(row.group_id),
    name: text(row.name),
    ...optional('sku', textOpt(row.sku)),
    saleMode: row.sale_mode === 'weight' ? 'weight' : 'unit',
    piecesPerCarton: intAtLeast(1, row.pieces_per_carton, 1),
    baseCurrency: currency(row.base_currency),
    cartonPriceMinor: intNonNegative(row.carton_price_minor),
    piecePriceMode: row.piece_price_mode === 'custom' ? 'custom' : 'auto',
    ...optional('customPiecePriceMinor', intNonNegativeOpt(row.custom_piece_price_minor)),
    pricePerKgMinor: intNonNegative(row.price_per_kg_minor),
    packageWeightMilli: intNonNegative(row.package_weight_milli),
    warehouseBasePieces: int(row.warehouse_base_pieces),
    warehouseWeightMilli: int(row.warehouse_weight_milli),
    isActive: flag(row.is_active, true),
    updatedAt: text(row.updated_at, nowIso()),
  };
}
