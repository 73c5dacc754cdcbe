// Prices of one unit and line totals, on big integers: a piece price derived from a carton price
// in another currency is divided and converted in one rounding, not two.
import { big, clampNonNegative, clampSigned, convertCurrency, roundDiv, whole } from '../money';
import type { Currency, InvoiceLine, InvoiceReturn, Product, SaleUnit } from '../../store/records';

export type PricedProduct = Pick<
  Product,
  'baseCurrency' | 'cartonPriceMinor' | 'piecePriceMode' | 'pricePerKgMinor' | 'piecesPerCarton'
> &
  Partial<Pick<Product, 'customPiecePriceMinor'>>;

const atLeast = (minimum: bigint, value: bigint) => (value < minimum ? minimum : value);

function autoPiecePrice(product: PricedProduct, currency: Currency, rate: unknown): number {
  const carton = atLeast(0n, big(product.cartonPriceMinor));
  const perCarton = atLeast(1n, big(product.piecesPerCarton));
  const sypPerUsd = atLeast(1n, big(rate));
  if (product.baseCurrency === currency) return clampNonNegative(roundDiv(carton, perCarton));
  if (product.baseCurrency === 'USD') {
    return clampNonNegative(roundDiv(carton * sypPerUsd, 100n * perCarton));
  }
  return clampNonNegative(roundDiv(carton * 100n, sypPerUsd * perCarton));
}

/** The catalogue price of one unit in the invoice currency. */
export function unitPriceFor(
  product: PricedProduct,
  unit: SaleUnit,
  currency: Currency,
  rate: unknown,
): number {
  const convert = (amount: unknown) => convertCurrency(amount, product.baseCurrency, currency, rate);
  if (unit === 'kg') {
    const perKg = product.pricePerKgMinor;
    return convert(Number.isFinite(perKg) && perKg > 0 ? perKg : product.cartonPriceMinor);
  }
  if (unit === 'carton') return convert(product.cartonPriceMinor);
  const custom = product.customPiecePriceMinor;
  if (product.piecePriceMode === 'custom' && typeof custom === 'number' && Number.isFinite(custom)) {
    return convert(custom);
  }
  return autoPiecePrice(product, currency, rate);
}

/** The price of `milli` thousandths of a kilogram at `price` per kilogram. */
export function kgAmount(milli: unknown, price: unknown): number {
  return clampNonNegative(roundDiv(atLeast(0n, big(milli)) * atLeast(0n, big(price)), 1000n));
}

type PricedQuantity = Pick<InvoiceLine, 'unit' | 'quantity'> & { quantityMilli?: number | undefined };

function quantityTotal(line: PricedQuantity, unitPrice: unknown): number {
  if (line.unit === 'kg') return kgAmount(line.quantityMilli, unitPrice);
  return clampNonNegative(atLeast(0n, big(line.quantity)) * atLeast(0n, big(unitPrice)));
}

export function saleLineTotal(
  line: PricedQuantity & Pick<InvoiceLine, 'soldUnitPriceMinor' | 'isBonusFree'>,
): number {
  return line.isBonusFree ? 0 : quantityTotal(line, line.soldUnitPriceMinor);
}

export function returnLineTotal(line: PricedQuantity & Pick<InvoiceReturn, 'unitPriceMinor'>): number {
  return quantityTotal(line, line.unitPriceMinor);
}

/** The stock effect of a line: pieces for cartons and pieces, thousandths of a kilogram for kg. */
export function basePiecesFor(
  unit: SaleUnit,
  quantity: unknown,
  quantityMilli: unknown,
  piecesPerCarton: unknown,
): number {
  if (unit === 'kg') return whole(quantityMilli);
  if (unit === 'carton') return clampSigned(big(quantity) * atLeast(1n, big(piecesPerCarton)));
  return whole(quantity);
}
