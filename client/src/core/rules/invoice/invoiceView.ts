// What a receipt or a list shows of a stored invoice: line totals and totals are recomputed, so a
// record written by an older client shows the same figures as a fresh one.
import { whole } from '../money';
import { formatMilliGrouped } from '../quantity';
import type { Currency, Invoice, InvoiceLine, InvoiceReturn, SaleUnit } from '../../store/records';
import { currencyOf, unitLabel } from '../numberFigures';
import { returnLineTotal, saleLineTotal } from './pricing';
import { balancesAfter, computeInvoiceTotals } from './totals';
import { invoiceCode as deviceInvoiceCode } from './numbering';

interface ViewLine {
  productName: string;
  unit: SaleUnit;
  unitLabel: string;
  quantity: number;
  quantityMilli?: number;
  qtyDisplay: string;
  unitPriceMinor: number;
  lineTotalMinor: number;
}

export type InvoiceViewItem = ViewLine & { isBonusFree: boolean };
export type InvoiceViewReturn = ViewLine;

export interface InvoiceView {
  invoiceNumber: number;
  displayCode: string;
  /** The reference written on the device ("D7F-1040"); it stays when the server numbers it. */
  invoiceCode: string;
  /** The number is the device's own until the server has taken the invoice and numbered it. */
  numberProvisional: boolean;
  createdAt: string;
  customerName: string;
  driverName: string;
  currency: Currency;
  items: InvoiceViewItem[];
  returns: InvoiceViewReturn[];
  grossSalesMinor: number;
  returnsTotalMinor: number;
  netTotalMinor: number;
  previousBalanceMinor: number;
  totalBalanceMinor: number;
  paidMinor: number;
  newBalanceDueMinor: number;
}

function viewLine(
  line: InvoiceLine | InvoiceReturn,
  unitPriceMinor: number,
  lineTotalMinor: number,
): ViewLine {
  const kg = line.unit === 'kg';
  const milli = whole(line.quantityMilli);
  return {
    productName: line.productName,
    unit: line.unit,
    unitLabel: unitLabel(line.unit),
    quantity: whole(line.quantity),
    ...(kg ? { quantityMilli: milli } : {}),
    qtyDisplay: kg ? formatMilliGrouped(milli, true) : String(whole(line.quantity)),
    unitPriceMinor,
    lineTotalMinor,
  };
}

export function toInvoiceView(invoice: Invoice): InvoiceView {
  const lines = invoice.lines;
  const returns = invoice.returns;
  const paidMinor = whole(invoice.paidMinor);
  const previousBalanceMinor = whole(invoice.previousBalanceMinor);
  const totals = computeInvoiceTotals({
    currency: currencyOf(invoice.currency),
    exchangeRateAtSale: invoice.exchangeRateAtSale,
    lines,
    returns,
    previousBalanceMinor,
    paidMinor,
  });
  // A record without lines (an opening entry, or one stripped by the server) keeps its own net.
  const netTotalMinor =
    lines.length === 0 && returns.length === 0 ? whole(invoice.netTotalMinor) : totals.netTotalMinor;
  const balances = balancesAfter(previousBalanceMinor, netTotalMinor, paidMinor);
  return {
    invoiceNumber: whole(invoice.invoiceNumber),
    displayCode: `#${whole(invoice.invoiceNumber)}`,
    invoiceCode:
      invoice.invoiceCode?.trim() || deviceInvoiceCode(invoice.driverId, whole(invoice.invoiceNumber)),
    numberProvisional: invoice.syncState !== 'synced',
    createdAt: invoice.createdAt,
    customerName: invoice.customerName,
    driverName: invoice.driverName,
    currency: currencyOf(invoice.currency),
    items: lines.map((line) => ({
      ...viewLine(line, line.isBonusFree ? 0 : whole(line.soldUnitPriceMinor), saleLineTotal(line)),
      isBonusFree: line.isBonusFree,
    })),
    returns: returns.map((line) => viewLine(line, whole(line.unitPriceMinor), returnLineTotal(line))),
    grossSalesMinor: totals.grossSalesMinor,
    returnsTotalMinor: totals.returnsTotalMinor,
    netTotalMinor,
    previousBalanceMinor,
    totalBalanceMinor: balances.totalBalanceBeforePaymentMinor,
    paidMinor,
    newBalanceDueMinor: balances.newBalanceDueMinor,
  };
}
