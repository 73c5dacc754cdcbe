// Money is an integer in the smallest unit of its currency: whole Syrian pounds, US cents.
// Sums and products run on big integers and are clamped back to safe numbers at the end.
import type { Currency } from '../store/records';

export const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);
const MIN_SAFE = -MAX_SAFE;

/** Nearest integer (halves upward, never negative zero); anything but a finite number gives `fallback`. */
export function whole(value: unknown, fallback = 0): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.round(value) + 0 : fallback;
}

export function big(value: unknown): bigint {
  return BigInt(whole(value));
}

export function clampSigned(value: bigint): number {
  return Number(value > MAX_SAFE ? MAX_SAFE : value < MIN_SAFE ? MIN_SAFE : value);
}

export function clampNonNegative(value: bigint): number {
  return Number(value > MAX_SAFE ? MAX_SAFE : value < 0n ? 0n : value);
}

/** n / d with halves rounded away from zero. */
export function roundDiv(n: bigint, d: bigint): bigint {
  if (d <= 0n) throw new Error('Denominator must be > 0');
  const magnitude = ((n < 0n ? -n : n) + d / 2n) / d;
  return n < 0n ? -magnitude : magnitude;
}

/** Converts an amount between currencies at a rate of pounds per dollar (at least 1). */
export function convertCurrency(amount: unknown, from: Currency, to: Currency, rate: unknown): number {
  const a = whole(amount);
  if (from === to) return a;
  const r = BigInt(Math.max(1, whole(rate)));
  const converted = from === 'USD' ? roundDiv(BigInt(a) * r, 100n) : roundDiv(BigInt(a) * 100n, r);
  return clampSigned(converted);
}

/** Decimal digits with comma grouping of thousands. */
export function groupThousands(digits: bigint): string {
  return digits.toString().replace(/\B(?=(\d{3})+$)/g, ',');
}

export const DISPLAY_MINUS = '\u2212';

export function formatMoney(amount: unknown, currency: Currency, withSymbol = true): string {
  const a = big(amount);
  const sign = a < 0n ? DISPLAY_MINUS : '';
  const m = a < 0n ? -a : a;
  if (currency === 'USD') {
    const value = `${groupThousands(m / 100n)}.${(m % 100n).toString().padStart(2, '0')}`;
    return withSymbol ? `${sign}$${value}` : `${sign}${value}`;
  }
  return `${sign}${groupThousands(m)}${withSymbol ? ' ل.س' : ''}`;
}
