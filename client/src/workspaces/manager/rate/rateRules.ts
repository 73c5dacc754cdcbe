// The exchange-rate dialog's reading of the typed rate, its steps and its shock guard.
import { MAX_EXCHANGE_RATE, MIN_EXCHANGE_RATE } from '../../../core/actions/updateCompanyExchangeRate';
import { parseAmountEntry } from '../shared/amountEntry';

export const rateTexts = {
  empty: 'يرجى إدخال سعر الصرف الجديد.',
  notNumber: 'يرجى إدخال سعر صرف صالح بالأرقام فقط.',
  tooLow: 'سعر الصرف يجب أن يكون 100 ل.س على الأقل.',
  tooHigh: 'سعر الصرف يتجاوز الحد الأقصى المسموح (10,000,000).',
} as const;

export type RateReading = { ok: true; rate: number } | { ok: false; message: string };

export function readRate(text: string): RateReading {
  if (text.trim() === '') return { ok: false, message: rateTexts.empty };
  const value = parseAmountEntry(text, { currency: null });
  if (value === null) return { ok: false, message: rateTexts.notNumber };
  if (value < MIN_EXCHANGE_RATE) return { ok: false, message: rateTexts.tooLow };
  if (value > MAX_EXCHANGE_RATE) return { ok: false, message: rateTexts.tooHigh };
  return { ok: true, rate: value };
}

/** A step from the typed rate, or from the current one while the typed rate is unusable. */
export function stepRate(text: string, current: number, step: number): number {
  const typed = parseAmountEntry(text, { currency: null });
  const from = typed !== null && typed >= MIN_EXCHANGE_RATE ? typed : current;
  return Math.min(MAX_EXCHANGE_RATE, Math.max(MIN_EXCHANGE_RATE, from + step));
}

export const SHOCK_PERCENT = 10;

/** The change against the current rate in percent, rounded to one decimal. */
export function rateChangePercent(rate: number, current: number): number {
  return Math.round(((rate - current) / current) * 1000) / 10;
}

export function needsShockConfirmation(rate: number, current: number): boolean {
  return Math.abs(rateChangePercent(rate, current)) >= SHOCK_PERCENT;
}
