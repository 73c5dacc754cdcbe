// The figures of tests/cases/money.json, which the server runs too (shared_money_cases_test.cpp):
// both sides must give every one of them.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Currency, InvoiceLine, InvoiceReturn, SaleUnit } from '../store/records';
import { convertCurrency, MAX_SAFE, roundDiv } from './money';
import {
  balancesAfter,
  basePiecesFor,
  computeInvoiceTotals,
  invoiceLimitRefusal,
  isWithinOverrideCap,
  MAX_INVOICE_LINES,
  MAX_LINE_QUANTITY,
  returnLineTotal,
  saleLineTotal,
} from './invoice';
import { applyStockDelta, invoiceStockDeltas } from './invoice/stock';

type Named<T> = T & { name: string };
type GivenLine = Partial<InvoiceLine> & Partial<InvoiceReturn>;
interface Stock {
  pieces: number;
  grams: number;
}

interface MoneyCases {
  maxSafe: number;
  roundDiv: Named<{ n: number; d: number; result: number | null }>[];
  convertCurrency: Named<{ amount: number; from: Currency; to: Currency; rate: number; result: number }>[];
  saleLineTotal: Named<{ line: GivenLine; total: number }>[];
  returnLineTotal: Named<{ line: GivenLine; total: number }>[];
  invoiceTotals: Named<{
    currency: Currency;
    rate: number;
    previousBalanceMinor: number;
    paidMinor: number;
    lines: GivenLine[];
    returns: GivenLine[];
    totals: Record<string, number | boolean>;
  }>[];
  balancesAfter: Named<{ previous: number; net: number; paid: number; before: number; due: number }>[];
  overrideCap: Named<{ official: number; price: number; cap: number | null; within: boolean }>[];
  stock: Named<{
    before: Record<string, Stock>;
    lines: GivenLine[];
    returns: GivenLine[];
    after: Record<string, Stock>;
  }>[];
  limits: {
    maxLineQuantity: number;
    maxLinesPerList: number;
    invoices: Named<{
      saleLines: number;
      returnLines: number;
      quantity?: number;
      returnQuantity?: number;
      refusal: string | null;
    }>[];
  };
}

const cases = JSON.parse(
  readFileSync(new URL('../../../../tests/cases/money.json', import.meta.url), 'utf8'),
) as MoneyCases;

/** A line of the table with what it leaves out filled in, by the rule its "about" states. */
function filled(given: GivenLine, index: number) {
  const unit: SaleUnit = given.unit ?? 'piece';
  const quantity = given.quantity ?? 1;
  const piecesPerCarton = given.piecesPerCarton ?? 1;
  const soldUnitPriceMinor = given.soldUnitPriceMinor ?? 0;
  const common = {
    id: `line-${index}`,
    productId: given.productId ?? 'p-tea',
    productName: '',
    unit,
    piecesPerCarton,
    quantity,
    ...(given.quantityMilli === undefined ? {} : { quantityMilli: given.quantityMilli }),
    basePieces: given.basePieces ?? basePiecesFor(unit, quantity, given.quantityMilli, piecesPerCarton),
    lineTotalMinor: 0,
  };
  const sale: InvoiceLine = {
    ...common,
    officialUnitPriceMinor: given.officialUnitPriceMinor ?? soldUnitPriceMinor,
    soldUnitPriceMinor,
    isPriceOverridden: given.isPriceOverridden ?? false,
    isBonusFree: given.isBonusFree ?? false,
  };
  const returned: InvoiceReturn = {
    ...common,
    unitPriceMinor: given.unitPriceMinor ?? 0,
    condition: given.condition ?? 'sellable',
  };
  return { sale, returned };
}

const saleLines = (given: readonly GivenLine[]) => given.map((line, at) => filled(line, at).sale);
const returnLines = (given: readonly GivenLine[]) => given.map((line, at) => filled(line, at).returned);

const named = <T extends { name: string }>(rows: readonly T[]) => rows.map((row) => [row.name, row] as const);

describe('the shared money cases', () => {
  it('clamp to the same safe range', () => {
    expect(BigInt(cases.maxSafe)).toBe(MAX_SAFE);
  });

  it.each(named(cases.roundDiv))('roundDiv: %s', (_, { n, d, result }) => {
    const divide = () => Number(roundDiv(BigInt(n), BigInt(d)));
    if (result === null) expect(divide).toThrow('Denominator must be > 0');
    else expect(divide()).toBe(result);
  });

  it.each(named(cases.convertCurrency))('convertCurrency: %s', (_, c) => {
    expect(convertCurrency(c.amount, c.from, c.to, c.rate)).toBe(c.result);
  });

  it.each(named(cases.saleLineTotal))('saleLineTotal: %s', (_, { line, total }) => {
    expect(saleLineTotal(filled(line, 0).sale)).toBe(total);
  });

  it.each(named(cases.returnLineTotal))('returnLineTotal: %s', (_, { line, total }) => {
    expect(returnLineTotal(filled(line, 0).returned)).toBe(total);
  });

  it.each(named(cases.invoiceTotals))('computeInvoiceTotals: %s', (_, c) => {
    const totals = computeInvoiceTotals({
      currency: c.currency,
      exchangeRateAtSale: c.rate,
      lines: saleLines(c.lines),
      returns: returnLines(c.returns),
      previousBalanceMinor: c.previousBalanceMinor,
      paidMinor: c.paidMinor,
    });
    expect(totals).toEqual(c.totals);
  });

  it.each(named(cases.balancesAfter))('balancesAfter: %s', (_, c) => {
    expect(balancesAfter(c.previous, c.net, c.paid)).toEqual({
      totalBalanceBeforePaymentMinor: c.before,
      newBalanceDueMinor: c.due,
    });
  });

  it.each(named(cases.overrideCap))('isWithinOverrideCap: %s', (_, c) => {
    expect(isWithinOverrideCap(c.official, c.price, c.cap)).toBe(c.within);
  });

  it.each(named(cases.stock))('stock after an invoice: %s', (_, c) => {
    const deltas = invoiceStockDeltas(saleLines(c.lines), returnLines(c.returns));
    const after = Object.fromEntries(
      Object.entries(c.before).map(([productId, stock]) => {
        const moved = applyStockDelta(
          { warehouseBasePieces: stock.pieces, warehouseWeightMilli: stock.grams },
          deltas.get(productId) ?? { basePieces: 0n, weightMilli: 0n },
        );
        return [productId, { pieces: moved.warehouseBasePieces, grams: moved.warehouseWeightMilli }];
      }),
    );
    expect(after).toEqual(c.after);
  });

  it('hold the same limits', () => {
    expect([MAX_LINE_QUANTITY, MAX_INVOICE_LINES]).toEqual([
      cases.limits.maxLineQuantity,
      cases.limits.maxLinesPerList,
    ]);
  });

  it.each(named(cases.limits.invoices))('invoice limits: %s', (_, c) => {
    const of = (count: number, quantity: number) => Array.from({ length: count }, () => ({ quantity }));
    const refusal = invoiceLimitRefusal(
      of(c.saleLines, c.quantity ?? 1),
      of(c.returnLines, c.returnQuantity ?? c.quantity ?? 1),
    );
    expect(refusal).toBe(c.refusal);
  });
});
