// A count typed by a driver: whole, positive and at most 999,999 per line.
import { stripInvisibleMarks, toLatinDigits } from '../typedText';

export const MAX_LINE_QUANTITY = 999_999;

export const QUANTITY_REQUIRED = 'يرجى إدخال كمية صحيحة أكبر من صفر';
export const QUANTITY_NOT_WHOLE = 'الكمية يجب أن تكون عدداً صحيحاً موجباً بدون كسور';
export const QUANTITY_TOO_LARGE = 'الحد الأقصى للكمية في السطر الواحد هو 999,999';

export type QuantityReading = { valid: true; value: number } | { valid: false; value: 0; reason: string };

export function parseQuantityInput(text: unknown): QuantityReading {
  const invalid = (reason: string): QuantityReading => ({ valid: false, value: 0, reason });
  const cleaned = toLatinDigits(stripInvisibleMarks(typeof text === 'string' ? text : '').trim());
  if (cleaned === '') return invalid(QUANTITY_REQUIRED);
  if (!/^\d+$/.test(cleaned)) return invalid(QUANTITY_NOT_WHOLE);
  const value = Number(cleaned);
  if (!Number.isSafeInteger(value) || value === 0) return invalid(QUANTITY_REQUIRED);
  if (value > MAX_LINE_QUANTITY) return invalid(QUANTITY_TOO_LARGE);
  return { valid: true, value };
}
