// What the line editor turns into a cart line, with the refusals in the order a driver meets them.
import {
  newId,
  parseDecimalToMilli,
  type InvoiceLine,
  type InvoiceReturn,
  type Product,
  type SaleUnit,
} from '../../../core/store';
import {
  basePiecesFor,
  OVERRIDE_REASON_DEFAULT,
  parseMoneyInput,
  parseQuantityInput,
  returnLineTotal,
  saleLineTotal,
  unitPriceFor,
  validatePriceOverride,
} from '../../../core/rules/invoice';
import { orderSaleLine, type PricingContext } from '../../../core/rules/invoice/cart';
import { posText } from './posTexts';

export interface LineForm {
  mode: 'sale' | 'return';
  unit: SaleUnit;
  quantityText: string;
  weightText: string;
  isBonusFree: boolean;
  overrideOn: boolean;
  priceText: string;
  overrideReason: string;
  condition: 'sellable' | 'damaged';
  returnReason: string;
}

export type LineOutcome<T> = { ok: true; line: T } | { ok: false; reason: string };

type Amounts = Pick<InvoiceLine, 'unit' | 'quantity' | 'basePieces' | 'piecesPerCarton'> & {
  quantityMilli?: number;
};

function amountsOf(form: LineForm, product: Product): LineOutcome<Amounts> {
  const piecesPerCarton = Math.max(1, product.piecesPerCarton);
  if (form.unit === 'kg') {
    const grams = parseDecimalToMilli(form.weightText);
    if (grams <= 0) return { ok: false, reason: posText.weightRequired };
    return {
      ok: true,
      line: { unit: 'kg', quantity: 1, quantityMilli: grams, basePieces: grams, piecesPerCarton },
    };
  }
  const reading = parseQuantityInput(form.quantityText);
  if (!reading.valid) return { ok: false, reason: reading.reason };
  const quantity = reading.value;
  return {
    ok: true,
    line: {
      unit: form.unit,
      quantity,
      basePieces: basePiecesFor(form.unit, quantity, undefined, piecesPerCarton),
      piecesPerCarton,
    },
  };
}

export function officialPriceOf(
  product: Product,
  unit: SaleUnit,
  context: Pick<PricingContext, 'currency' | 'rate'>,
): number {
  return unitPriceFor(product, unit, context.currency, context.rate);
}

export function saleLineFrom(
  form: LineForm,
  product: Product,
  context: PricingContext,
  id: string = newId(),
): LineOutcome<InvoiceLine> {
  const amounts = amountsOf(form, product);
  if (!amounts.ok) return amounts;
  const official = officialPriceOf(product, form.unit, context);
  let sold = official;
  const overriding = form.overrideOn && !form.isBonusFree;
  if (overriding) {
    const typed = parseMoneyInput(form.priceText, context.currency);
    if (!typed.valid || typed.minor <= 0) return { ok: false, reason: posText.overridePriceRequired };
    const check = validatePriceOverride(
      official,
      typed.minor,
      context.policy.allowed,
      context.policy.capPercent,
    );
    if (!check.valid) return { ok: false, reason: check.reason || posText.overrideInvalid };
    sold = typed.minor;
  }
  if (!form.isBonusFree && sold <= 0) return { ok: false, reason: posText.salePriceMissing };
  const overridden = overriding && sold !== official;
  const reason = form.overrideReason.trim();
  const line = orderSaleLine({
    id,
    productId: product.id,
    productName: product.name,
    ...amounts.line,
    officialUnitPriceMinor: form.isBonusFree ? 0 : official,
    soldUnitPriceMinor: form.isBonusFree ? 0 : sold,
    lineTotalMinor: 0,
    isPriceOverridden: overridden,
    ...(overridden && reason !== '' ? { overrideReason: reason } : {}),
    isBonusFree: form.isBonusFree,
  });
  return { ok: true, line: { ...line, lineTotalMinor: saleLineTotal(line) } };
}

/** A typed reason wins; a merged line keeps its old reason; an override never goes without one. */
export function withDefaultReason(line: InvoiceLine): InvoiceLine {
  if (!line.isPriceOverridden || line.overrideReason !== undefined) return line;
  return orderSaleLine({ ...line, overrideReason: OVERRIDE_REASON_DEFAULT });
}

export function returnLineFrom(
  form: LineForm,
  product: Product,
  context: PricingContext,
  id: string = newId(),
): LineOutcome<InvoiceReturn> {
  const amounts = amountsOf(form, product);
  if (!amounts.ok) return amounts;
  const price = officialPriceOf(product, form.unit, context);
  if (price <= 0) return { ok: false, reason: posText.returnPriceMissing };
  const reason = form.returnReason.trim();
  const line: InvoiceReturn = {
    id,
    productId: product.id,
    productName: product.name,
    ...amounts.line,
    unitPriceMinor: price,
    lineTotalMinor: 0,
    condition: form.condition,
    ...(reason === '' ? {} : { reason }),
  };
  return { ok: true, line: { ...line, lineTotalMinor: returnLineTotal(line) } };
}
