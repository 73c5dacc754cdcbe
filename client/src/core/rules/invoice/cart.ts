// The cart of one invoice being composed, and how its lines follow the catalogue: every line is
// rebuilt from its product so a changed price, rate or permission never leaves a stale line.
import {
  newId,
  type Currency,
  type InvoiceLine,
  type InvoiceReturn,
  type Product,
  type SaleUnit,
} from '../../store';
import {
  basePiecesFor,
  MAX_INVOICE_LINES,
  MAX_LINE_QUANTITY,
  QUANTITY_TOO_LARGE,
  returnLineTotal,
  saleLineTotal,
  TOO_MANY_LINES_TEXT,
  TOO_MANY_RETURNS_TEXT,
  unitPriceFor,
  validatePriceOverride,
  type OverridePolicy,
} from '.';

export interface Cart {
  lines: InvoiceLine[];
  returns: InvoiceReturn[];
  notes: string;
}

export const EMPTY_CART: Cart = { lines: [], returns: [], notes: '' };

export function isCartEmpty(cart: Cart): boolean {
  return cart.lines.length === 0 && cart.returns.length === 0 && cart.notes.trim() === '';
}

/** What prices a line: the invoice currency, the company's rate and who is selling. */
export interface PricingContext {
  currency: Currency;
  rate: number;
  policy: OverridePolicy;
  products: ReadonlyMap<string, Product>;
}

export interface RebuildOptions {
  keepBonus: boolean;
  keepOverrides: boolean;
  freshIds?: boolean;
}

type Quantities = Pick<InvoiceLine, 'unit' | 'quantity' | 'basePieces' | 'piecesPerCarton'> & {
  quantityMilli?: number;
};

/** Unit and amounts of a line rebuilt for the product as it is now. */
function quantitiesFor(
  product: Product,
  line: Pick<InvoiceLine, 'unit' | 'quantity'> & { quantityMilli?: number | undefined },
): Quantities {
  const unit: SaleUnit = product.saleMode === 'weight' ? 'kg' : line.unit === 'piece' ? 'piece' : 'carton';
  const piecesPerCarton = Math.max(1, product.piecesPerCarton);
  if (unit === 'kg') {
    const given = typeof line.quantityMilli === 'number' && Number.isFinite(line.quantityMilli);
    const quantityMilli = given ? Math.max(1, Math.round(line.quantityMilli as number)) : 1000;
    return { unit, quantity: 1, quantityMilli, basePieces: quantityMilli, piecesPerCarton };
  }
  const quantity = Math.max(1, Number.isFinite(line.quantity) ? Math.round(line.quantity) : 1);
  return {
    unit,
    quantity,
    basePieces: basePiecesFor(unit, quantity, undefined, piecesPerCarton),
    piecesPerCarton,
  };
}

const isSellable = (product: Product | undefined): product is Product =>
  product !== undefined && product.isActive !== false;

export function rebuildSaleLine(
  line: InvoiceLine,
  context: PricingContext,
  options: RebuildOptions,
): InvoiceLine | null {
  const product = context.products.get(line.productId);
  if (!isSellable(product)) return null;
  const amounts = quantitiesFor(product, line);
  const official = unitPriceFor(product, amounts.unit, context.currency, context.rate);
  const bonus = options.keepBonus && line.isBonusFree;
  const keepsOverride =
    !bonus &&
    options.keepOverrides &&
    line.isPriceOverridden &&
    validatePriceOverride(
      official,
      line.soldUnitPriceMinor,
      context.policy.allowed,
      context.policy.capPercent,
    ).valid;
  const sold = bonus ? 0 : keepsOverride ? line.soldUnitPriceMinor : official;
  if (!bonus && sold <= 0) return null;
  const overridden = keepsOverride && sold !== official;
  const rebuilt: InvoiceLine = {
    id: options.freshIds ? newId() : line.id,
    productId: product.id,
    productName: product.name,
    ...amounts,
    officialUnitPriceMinor: bonus ? 0 : official,
    soldUnitPriceMinor: sold,
    lineTotalMinor: 0,
    isPriceOverridden: overridden,
    ...(overridden && line.overrideReason !== undefined ? { overrideReason: line.overrideReason } : {}),
    isBonusFree: bonus,
  };
  return orderSaleLine({ ...rebuilt, lineTotalMinor: saleLineTotal(rebuilt) });
}

export function rebuildReturnLine(
  line: InvoiceReturn,
  context: PricingContext,
  freshIds = false,
): InvoiceReturn | null {
  const product = context.products.get(line.productId);
  if (!isSellable(product)) return null;
  const amounts = quantitiesFor(product, line);
  const price = unitPriceFor(product, amounts.unit, context.currency, context.rate);
  if (price <= 0) return null;
  const rebuilt: InvoiceReturn = {
    id: freshIds ? newId() : line.id,
    productId: product.id,
    productName: product.name,
    ...amounts,
    unitPriceMinor: price,
    lineTotalMinor: 0,
    condition: line.condition === 'damaged' ? 'damaged' : 'sellable',
    ...(line.reason === undefined ? {} : { reason: line.reason }),
  };
  return orderReturnLine({ ...rebuilt, lineTotalMinor: returnLineTotal(rebuilt) });
}

/** The stored field order of a sale line. */
export function orderSaleLine(line: InvoiceLine): InvoiceLine {
  return {
    id: line.id,
    productId: line.productId,
    productName: line.productName,
    unit: line.unit,
    piecesPerCarton: line.piecesPerCarton,
    quantity: line.quantity,
    ...(line.unit === 'kg' && line.quantityMilli !== undefined ? { quantityMilli: line.quantityMilli } : {}),
    basePieces: line.basePieces,
    officialUnitPriceMinor: line.officialUnitPriceMinor,
    soldUnitPriceMinor: line.soldUnitPriceMinor,
    lineTotalMinor: line.lineTotalMinor,
    isPriceOverridden: line.isPriceOverridden,
    ...(line.overrideReason === undefined ? {} : { overrideReason: line.overrideReason }),
    isBonusFree: line.isBonusFree,
  };
}

function orderReturnLine(line: InvoiceReturn): InvoiceReturn {
  return {
    id: line.id,
    productId: line.productId,
    productName: line.productName,
    unit: line.unit,
    piecesPerCarton: line.piecesPerCarton,
    quantity: line.quantity,
    ...(line.unit === 'kg' && line.quantityMilli !== undefined ? { quantityMilli: line.quantityMilli } : {}),
    basePieces: line.basePieces,
    unitPriceMinor: line.unitPriceMinor,
    lineTotalMinor: line.lineTotalMinor,
    condition: line.condition,
    ...(line.reason === undefined ? {} : { reason: line.reason }),
  };
}

function rebuildAll<T>(items: readonly T[], rebuild: (item: T) => T | null): T[] {
  return items.flatMap((item) => {
    const rebuilt = rebuild(item);
    return rebuilt === null ? [] : [rebuilt];
  });
}

/** The cart re-priced for the catalogue as it is now; the same object when nothing changed. */
export function repriceCart(cart: Cart, context: PricingContext, options: RebuildOptions): Cart {
  const lines = rebuildAll(cart.lines, (line) => rebuildSaleLine(line, context, options));
  const returns = rebuildAll(cart.returns, (line) => rebuildReturnLine(line, context, options.freshIds));
  const same = JSON.stringify([lines, returns]) === JSON.stringify([cart.lines, cart.returns]);
  return same ? cart : { ...cart, lines, returns };
}

/** The product's carton line at the catalogue price, the one the quick stepper counts. */
export function isPlainCartonLine(line: InvoiceLine): boolean {
  return line.unit === 'carton' && !line.isPriceOverridden && !line.isBonusFree;
}

export type StepResult = { ok: true; lines: InvoiceLine[] } | { ok: false; reason: string };

/**
 * One carton more or less on the product's plain carton line, at the current carton price. A step
 * up stops at the most a line may carry and at the last line an invoice may hold.
 */
export function stepCartons(
  lines: readonly InvoiceLine[],
  product: Product,
  step: 1 | -1,
  context: Pick<PricingContext, 'currency' | 'rate'>,
  priceMissingText: string,
): StepResult {
  const price = unitPriceFor(product, 'carton', context.currency, context.rate);
  if (step > 0 && price <= 0) return { ok: false, reason: priceMissingText };
  const index = lines.findIndex((line) => line.productId === product.id && isPlainCartonLine(line));
  const current = index === -1 ? undefined : lines[index];
  const quantity = (current?.quantity ?? 0) + step;
  if (quantity <= 0) return { ok: true, lines: lines.filter((_, at) => at !== index) };
  if (step > 0 && quantity > MAX_LINE_QUANTITY) return { ok: false, reason: QUANTITY_TOO_LARGE };
  if (current === undefined && lines.length >= MAX_INVOICE_LINES) {
    return { ok: false, reason: TOO_MANY_LINES_TEXT };
  }
  const piecesPerCarton = Math.max(1, product.piecesPerCarton);
  const line = orderSaleLine({
    id: current?.id ?? newId(),
    productId: product.id,
    productName: product.name,
    unit: 'carton',
    piecesPerCarton,
    quantity,
    basePieces: basePiecesFor('carton', quantity, undefined, piecesPerCarton),
    officialUnitPriceMinor: price,
    soldUnitPriceMinor: price,
    lineTotalMinor: saleLineTotal({
      unit: 'carton',
      quantity,
      soldUnitPriceMinor: price,
      isBonusFree: false,
    }),
    isPriceOverridden: false,
    isBonusFree: false,
  });
  if (current === undefined) return { ok: true, lines: [...lines, line] };
  return { ok: true, lines: lines.map((other, at) => (at === index ? line : other)) };
}

const isSaleTwin = (line: InvoiceLine) => (other: InvoiceLine) =>
  other.productId === line.productId &&
  other.unit === line.unit &&
  other.isBonusFree === line.isBonusFree &&
  other.soldUnitPriceMinor === line.soldUnitPriceMinor;

const isReturnTwin = (line: InvoiceReturn) => (other: InvoiceReturn) =>
  other.productId === line.productId && other.unit === line.unit && other.condition === line.condition;

/**
 * Puts a confirmed sale line into the list: it joins a line of the same product, unit, bonus
 * flag and price (taking that line's place), else replaces the edited line or comes last.
 */
export function placeSaleLine(
  lines: readonly InvoiceLine[],
  line: InvoiceLine,
  editingId: string | null,
): InvoiceLine[] {
  return placeLine(lines, line, editingId, isSaleTwin(line), (twin) => {
    const reason = line.overrideReason ?? twin.overrideReason;
    const joined = orderSaleLine({
      ...line,
      ...mergeAmounts(twin, line),
      id: twin.id,
      ...(line.isPriceOverridden && reason !== undefined ? { overrideReason: reason } : {}),
    });
    return { ...joined, lineTotalMinor: saleLineTotal(joined) };
  });
}

/** Puts a confirmed return line into the list: it joins one of the same product, unit and condition. */
export function placeReturnLine(
  returns: readonly InvoiceReturn[],
  line: InvoiceReturn,
  editingId: string | null,
): InvoiceReturn[] {
  return placeLine(returns, line, editingId, isReturnTwin(line), (twin) => {
    const reason = line.reason ?? twin.reason;
    const joined = orderReturnLine({
      ...line,
      ...mergeAmounts(twin, line),
      id: twin.id,
      ...(reason === undefined ? {} : { reason }),
    });
    return { ...joined, lineTotalMinor: returnLineTotal(joined) };
  });
}

/** Why placeSaleLine may not put this line into the list (too many units or lines), or null. */
export function saleLineRefusal(
  lines: readonly InvoiceLine[],
  line: InvoiceLine,
  editingId: string | null,
): string | null {
  return placingRefusal(lines, line, editingId, isSaleTwin(line), TOO_MANY_LINES_TEXT);
}

/** Why placeReturnLine may not put this line into the list (too many units or lines), or null. */
export function returnLineRefusal(
  returns: readonly InvoiceReturn[],
  line: InvoiceReturn,
  editingId: string | null,
): string | null {
  return placingRefusal(returns, line, editingId, isReturnTwin(line), TOO_MANY_RETURNS_TEXT);
}

/** The limits of the shared placing rule below: the joined quantity, and one line more. */
function placingRefusal<T extends Quantities & { id: string }>(
  list: readonly T[],
  line: T,
  editingId: string | null,
  isTwin: (other: T) => boolean,
  tooManyLinesText: string,
): string | null {
  const twin = list.find((other) => other.id !== editingId && isTwin(other));
  const placed = twin === undefined ? line : mergeAmounts(twin, line);
  if (placed.quantity > MAX_LINE_QUANTITY) return QUANTITY_TOO_LARGE;
  const replacesEdited = editingId !== null && list.some((other) => other.id === editingId);
  if (twin === undefined && !replacesEdited && list.length >= MAX_INVOICE_LINES) return tooManyLinesText;
  return null;
}

/**
 * The shared placing rule: a line joins its twin (taking the twin's place, the edited line
 * dropped), else replaces the edited line, else comes last.
 */
function placeLine<T extends { id: string }>(
  list: readonly T[],
  line: T,
  editingId: string | null,
  isTwin: (other: T) => boolean,
  join: (twin: T) => T,
): T[] {
  const twin = list.find((other) => other.id !== editingId && isTwin(other));
  if (twin === undefined) {
    if (editingId !== null && list.some((other) => other.id === editingId)) {
      return list.map((other) => (other.id === editingId ? { ...line, id: editingId } : other));
    }
    return [...list, line];
  }
  const joined = join(twin);
  return list
    .filter((other) => other.id !== editingId)
    .map((other) => (other.id === twin.id ? joined : other));
}

function mergeAmounts(old: Quantities, added: Quantities): Quantities {
  if (added.unit === 'kg') {
    const quantityMilli = (old.quantityMilli ?? old.basePieces) + (added.quantityMilli ?? added.basePieces);
    return {
      unit: 'kg',
      quantity: 1,
      quantityMilli,
      basePieces: quantityMilli,
      piecesPerCarton: added.piecesPerCarton,
    };
  }
  const quantity = old.quantity + added.quantity;
  return {
    unit: added.unit,
    quantity,
    basePieces: basePiecesFor(added.unit, quantity, undefined, added.piecesPerCarton),
    piecesPerCarton: added.piecesPerCarton,
  };
}
