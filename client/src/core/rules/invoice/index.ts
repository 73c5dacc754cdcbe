// Invoice arithmetic shared by the whole client: prices, totals, override cap, stock and credit
// checks, the receipt's view model, typed amounts, and the pure numbering rules.
export {
  basePiecesFor,
  kgAmount,
  returnLineTotal,
  saleLineTotal,
  unitPriceFor,
  type PricedProduct,
} from './pricing';
export { balancesAfter, computeInvoiceTotals, type InvoiceTotals, type InvoiceTotalsInput } from './totals';
export {
  isWithinOverrideCap,
  OVERRIDE_NOT_ALLOWED,
  OVERRIDE_PRICE_INVALID,
  overrideCapExceededText,
  priceOverridePolicy,
  validatePriceOverride,
  type OverrideCheck,
  type OverridePolicy,
} from './priceOverride';
export {
  applyStockDelta,
  checkStockShortages,
  invoiceStockDeltas,
  lineStockAmount,
  type StockDelta,
  type StockShortage,
  type StockUnit,
} from './stock';
export { checkCreditLimit } from './creditLimit';
export { splitCartonsPieces } from './cartons';
export { toInvoiceView, type InvoiceView, type InvoiceViewItem, type InvoiceViewReturn } from './invoiceView';
export { unitLabel } from '../numberFigures';
export {
  MAX_LINE_QUANTITY,
  parseQuantityInput,
  QUANTITY_NOT_WHOLE,
  QUANTITY_REQUIRED,
  QUANTITY_TOO_LARGE,
  type QuantityReading,
} from './quantityInput';
export {
  invoiceLimitRefusal,
  invoiceLimitText,
  LINE_QUANTITY_TOO_LARGE,
  MAX_INVOICE_LINES,
  TOO_MANY_LINES,
  TOO_MANY_LINES_TEXT,
  TOO_MANY_RETURNS,
  TOO_MANY_RETURNS_TEXT,
  type InvoiceLimitCode,
} from './limits';
export { formatMoneyInput, parseMoneyInput, type MoneyReading } from './moneyInput';
export {
  FIRST_INVOICE_NUMBER,
  invoiceCode,
  invoiceCounterKey,
  invoiceSavedText,
  OVERRIDE_REASON_DEFAULT,
  posDraftId,
  takeInvoiceNumber,
} from './numbering';
