import { big, clampNonNegative, whole } from '../money';

/** A positive balance above the customer's credit limit blocks the sale by the excess. */
export function checkCreditLimit(
  balanceMinor: unknown,
  creditLimitMinor: unknown,
): { valid: boolean; excessMinor: number } {
  if (typeof creditLimitMinor !== 'number' || !Number.isFinite(creditLimitMinor)) {
    return { valid: true, excessMinor: 0 };
  }
  const balance = whole(balanceMinor);
  const limit = whole(creditLimitMinor);
  if (balance <= 0 || balance <= limit) return { valid: true, excessMinor: 0 };
  return { valid: false, excessMinor: clampNonNegative(big(balance) - big(limit)) };
}
