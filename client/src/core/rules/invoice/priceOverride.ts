// Who may change a price and by how much. The cap test runs on integers scaled by 10,000 so that
// a cap of 12.5 % allows a change of exactly 12.5 %.
import { whole } from '../money';

export type OverrideCheck = { valid: true } | { valid: false; reason: string };

export const OVERRIDE_NOT_ALLOWED = 'صلاحية تعديل السعر غير مفعّلة لهذا الحساب.';
export const OVERRIDE_PRICE_INVALID = 'يرجى إدخال سعر صحيح أكبر من صفر.';

export function overrideCapExceededText(capPercent: number): string {
  return `التعديل يتجاوز السقف المسموح به (±${capPercent}%).`;
}

/** A cap this large cannot restrict any positive price. */
const UNBOUNDED_CAP = 100_000_000_000;

export function isWithinOverrideCap(official: unknown, price: unknown, capPercent: unknown): boolean {
  if (typeof official !== 'number' || !Number.isFinite(official)) return false;
  if (typeof price !== 'number' || !Number.isFinite(price)) return false;
  const o = whole(official);
  const n = whole(price);
  if (n <= 0) return false;
  if (capPercent === null || capPercent === undefined) return true;
  if (typeof capPercent !== 'number' || !Number.isFinite(capPercent) || capPercent < 0) return false;
  if (o <= 0) return capPercent > 0 || n === o;
  if (capPercent >= UNBOUNDED_CAP) return true;
  // Below the unbounded cap the scaled cap stays under 10^15, a safe integer.
  const scaledCap = Math.round(capPercent * 10_000);
  const change = BigInt(Math.abs(n - o));
  return change * 1_000_000n <= BigInt(o) * BigInt(scaledCap);
}

export function validatePriceOverride(
  official: unknown,
  price: unknown,
  allowed: boolean,
  capPercent: number | null,
): OverrideCheck {
  if (!allowed) return { valid: false, reason: OVERRIDE_NOT_ALLOWED };
  if (typeof price !== 'number' || !Number.isFinite(price) || whole(price) <= 0) {
    return { valid: false, reason: OVERRIDE_PRICE_INVALID };
  }
  if (capPercent !== null && !isWithinOverrideCap(official, price, capPercent)) {
    return { valid: false, reason: overrideCapExceededText(capPercent) };
  }
  return { valid: true };
}

export interface OverridePolicy {
  allowed: boolean;
  /** Percent either way; null: no cap. */
  capPercent: number | null;
  /** Whether the price field is offered at all: a cap of 0 means no override. */
  offered: boolean;
}

/** Managers (also in driving mode) override freely; drivers within their permission and cap. */
export function priceOverridePolicy(
  isManager: boolean,
  user: { canOverridePrice: boolean; maxOverridePercent: number | null },
): OverridePolicy {
  const allowed = isManager || user.canOverridePrice;
  const capPercent = isManager ? null : user.maxOverridePercent;
  return { allowed, capPercent, offered: allowed && (capPercent === null || capPercent > 0) };
}
