// How a customer's credit limit shapes the payment: which buttons the checkout offers, the least
// cash that keeps the balance under the limit, and the refusal of a payment that is too small.
import { formatMoney, type Currency } from '../../../core/store';
import { checkCreditLimit } from '../../../core/rules/invoice';
import { cashOnlyRequiredText, creditExceededText } from './posTexts';

export interface CreditInput {
  netMinor: number;
  previousBalanceMinor: number;
  creditLimitMinor: number | undefined;
}

export interface CreditSituation {
  hasLimit: boolean;
  limit: number;
  /** A limit of 0: the shop pays cash for everything. */
  cashOnly: boolean;
  totalBalance: number;
  over: boolean;
  minimumCash: number;
  choice: 'save-only' | 'cash-only' | 'cash-or-credit';
}

export function creditSituation({
  netMinor,
  previousBalanceMinor,
  creditLimitMinor,
}: CreditInput): CreditSituation {
  const hasLimit = typeof creditLimitMinor === 'number' && Number.isFinite(creditLimitMinor);
  const limit = hasLimit ? creditLimitMinor : 0;
  const cashOnly = hasLimit && limit === 0;
  const totalBalance = previousBalanceMinor + netMinor;
  const over = netMinor > 0 && !checkCreditLimit(totalBalance, creditLimitMinor).valid;
  const minimumCash =
    hasLimit && over ? Math.min(Math.max(0, netMinor), Math.max(0, totalBalance - limit)) : 0;
  const choice = netMinor <= 0 ? 'save-only' : cashOnly && over ? 'cash-only' : 'cash-or-credit';
  return { hasLimit, limit, cashOnly, totalBalance, over, minimumCash, choice };
}

/** The excess of the balance left after paying `paid`, 0 when it stays within the limit. */
export function excessAfter(
  situation: CreditSituation,
  creditLimitMinor: number | undefined,
  paid: number,
): number {
  return checkCreditLimit(situation.totalBalance - Math.max(0, paid), creditLimitMinor).excessMinor;
}

/** The shortfall shown under a typed amount below the net, or null when the amount is enough. */
export function typedShortfall(input: CreditInput, situation: CreditSituation, paid: number): number | null {
  if (paid >= input.netMinor) return null;
  const excess = excessAfter(situation, input.creditLimitMinor, paid);
  if (excess <= 0) return null;
  return Math.min(excess, Math.max(0, situation.minimumCash - paid));
}

/** Why a payment cannot be saved, or null when it can. */
export function paymentRefusal(input: CreditInput, amount: number, currency: Currency): string | null {
  const situation = creditSituation(input);
  const paid = Math.max(0, amount);
  const net = Math.max(0, input.netMinor);
  if (paid >= net) return null;
  const excess = excessAfter(situation, input.creditLimitMinor, paid);
  if (excess <= 0) return null;
  const required = Math.min(net, paid + excess);
  return situation.cashOnly
    ? cashOnlyRequiredText(formatMoney(required, currency))
    : creditExceededText(formatMoney(required - paid, currency));
}
