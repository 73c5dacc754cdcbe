// What an invoice takes from and gives back to the company's stock. Kilogram lines count in
// thousandths against the weight stock, every other line in pieces against the piece stock.
import { big, clampSigned, whole } from '../money';
import type { InvoiceLine, InvoiceReturn, Product } from '../../store/records';

export type StockUnit = 'pieces' | 'milli';

type StockLine = Pick<InvoiceLine, 'productId' | 'unit' | 'basePieces'> & {
  quantityMilli?: number | undefined;
};

/** The amount of stock a line moves (never negative) and in which unit. */
export function lineStockAmount(line: StockLine): { unit: StockUnit; amount: bigint } {
  const kg = line.unit === 'kg';
  const amount = big(kg && typeof line.quantityMilli === 'number' ? line.quantityMilli : line.basePieces);
  return { unit: kg ? 'milli' : 'pieces', amount: amount < 0n ? 0n : amount };
}

export interface StockShortage {
  productId: string;
  productName: string;
  requested: number;
  available: number;
  unit: StockUnit;
}

type StockedProduct = Pick<Product, 'id' | 'name' | 'warehouseBasePieces' | 'warehouseWeightMilli'>;

/** Products whose requested amount (bonus lines included) exceeds the company stock. */
export function checkStockShortages(
  lines: readonly StockLine[],
  products: readonly StockedProduct[],
): { valid: boolean; shortages: StockShortage[] } {
  const requested = new Map<string, { productId: string; unit: StockUnit; amount: bigint }>();
  for (const line of lines) {
    const { unit, amount } = lineStockAmount(line);
    const key = `${unit}:${line.productId}`;
    const entry = requested.get(key) ?? { productId: line.productId, unit, amount: 0n };
    entry.amount += amount;
    requested.set(key, entry);
  }
  const byId = new Map(products.map((product) => [product.id, product]));
  const shortages: StockShortage[] = [];
  for (const { productId, unit, amount } of requested.values()) {
    const product = byId.get(productId);
    if (!product) continue;
    const available = whole(unit === 'milli' ? product.warehouseWeightMilli : product.warehouseBasePieces);
    if (amount > BigInt(available)) {
      shortages.push({
        productId,
        productName: product.name,
        requested: clampSigned(amount),
        available,
        unit,
      });
    }
  }
  return { valid: shortages.length === 0, shortages };
}

export interface StockDelta {
  basePieces: bigint;
  weightMilli: bigint;
}

/**
 * Per product, the change an invoice makes to the stock: sale lines (bonus lines included) take
 * away, sellable returns come back; damaged returns stay with the driver.
 */
export function invoiceStockDeltas(
  lines: readonly StockLine[],
  returns: ReadonlyArray<StockLine & Pick<InvoiceReturn, 'condition'>>,
): Map<string, StockDelta> {
  const deltas = new Map<string, StockDelta>();
  const add = (line: StockLine, sign: bigint) => {
    const { unit, amount } = lineStockAmount(line);
    const delta = deltas.get(line.productId) ?? { basePieces: 0n, weightMilli: 0n };
    if (unit === 'milli') delta.weightMilli += sign * amount;
    else delta.basePieces += sign * amount;
    deltas.set(line.productId, delta);
  };
  for (const line of lines) add(line, -1n);
  for (const line of returns) if (line.condition === 'sellable') add(line, 1n);
  return deltas;
}

/**
 * The stock fields after a delta. A sale beyond the recorded stock is warned about, not
 * blocked, so a field may drop below 0: the shortfall stays visible until a count corrects
 * it, a void puts back exactly what was sold, and the server, which keeps the stock ledger,
 * arrives at the same figure.
 */
export function applyStockDelta(
  product: Pick<Product, 'warehouseBasePieces' | 'warehouseWeightMilli'>,
  delta: StockDelta,
): Pick<Product, 'warehouseBasePieces' | 'warehouseWeightMilli'> {
  const after = (stock: number, change: bigint) => clampSigned(big(stock) + change);
  return {
    warehouseBasePieces: after(product.warehouseBasePieces, delta.basePieces),
    warehouseWeightMilli: after(product.warehouseWeightMilli, delta.weightMilli),
  };
}
