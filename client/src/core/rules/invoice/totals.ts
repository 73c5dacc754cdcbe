// Invoice totals, always recomputed from the line fields so that a stored line total can never
// disagree with what the customer is charged.
import { big, clampNonNegative, clampSigned, convertCurrency, whole } from '../money';
import type { Currency, InvoiceLine, InvoiceReturn } from '../../store/records';
import { returnLineTotal, saleLineTotal } from './pricing';

type SaleLineFields = Pick<
  InvoiceLine,
  'unit' | 'quantity' | 'soldUnitPriceMinor' | 'isBonusFree' | 'isPriceOverridden'
> & { quantityMilli?: number | undefined };
type ReturnLineFields = Pick<InvoiceReturn, 'unit' | 'quantity' | 'unitPriceMinor'> & {
  quantityMilli?: number | undefined;
};

export interface InvoiceTotalsInput {
  currency: Currency;
  exchangeRateAtSale: unknown;
  lines: readonly SaleLineFields[];
  returns: readonly ReturnLineFields[];
  previousBalanceMinor: unknown;
  paidMinor: unknown;
}

export interface InvoiceTotals {
  grossSalesMinor: number;
  returnsTotalMinor: number;
  /** Negative when the returns are worth more than the sales. */
  netTotalMinor: number;
  totalBalanceBeforePaymentMinor: number;
  newBalanceDueMinor: number;
  equivalentSyp: number;
  equivalentUsdCents: number;
  hasPriceOverride: boolean;
}

function sumOf<T>(items: readonly T[], amount: (item: T) => number): number {
  return clampNonNegative(items.reduce((total, item) => total + big(amount(item)), 0n));
}

/** Balances from a net amount: before the payment and after it. */
export function balancesAfter(
  previousBalanceMinor: unknown,
  netTotalMinor: number,
  paidMinor: unknown,
): { totalBalanceBeforePaymentMinor: number; newBalanceDueMinor: number } {
  const before = big(previousBalanceMinor) + big(netTotalMinor);
  const paid = big(Math.max(0, whole(paidMinor)));
  return {
    totalBalanceBeforePaymentMinor: clampSigned(before),
    newBalanceDueMinor: clampSigned(before - paid),
  };
}

export function computeInvoiceTotals(input: InvoiceTotalsInput): InvoiceTotals {
  const grossSalesMinor = sumOf(input.lines, saleLineTotal);
  const returnsTotalMinor = sumOf(input.returns, returnLineTotal);
  const netTotalMinor = clampSigned(big(grossSalesMinor) - big(returnsTotalMinor));
  const rate = input.exchangeRateAtSale;
  return {
    grossSalesMinor,
    returnsTotalMinor,
    netTotalMinor,
    ...balancesAfter(input.previousBalanceMinor, netTotalMinor, input.paidMinor),
    equivalentSyp:
      input.currency === 'SYP' ? netTotalMinor : convertCurrency(netTotalMinor, 'USD', 'SYP', rate),
    equivalentUsdCents:
      input.currency === 'USD' ? netTotalMinor : convertCurrency(netTotalMinor, 'SYP', 'USD', rate),
    hasPriceOverride: input.lines.some((line) => line.isPriceOverridden && !line.isBonusFree),
  };
}
