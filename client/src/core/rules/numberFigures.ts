// The texts behind the number components: figures are isolated left-to-right inside Arabic text.
import {
  DISPLAY_MINUS,
  businessDateOf,
  formatBusinessDateTime,
  formatBusinessTime,
  formatMilliGrouped,
  formatMoney,
  isValidDateKey,
  parseBusinessTime,
  whole,
  type Currency,
} from '../store';

export const EMPTY_MARK = '—';

const UNITS = [
  'ل.س',
  'كم',
  'متر',
  'م',
  'د',
  'ث',
  'ساعة',
  'يوم',
  'أيام',
  'كغ',
  'غ',
  'قطعة',
  'قطع',
  'كرتونة',
  'كراتين',
  'طرد',
  'طرود',
  'USD',
];
const NUMBER = '[-+\\u2212]?[\\d\\u0660-\\u0669][\\d\\u0660-\\u0669.,\\u066B\\u066C]*';
const NUMBER_WITH_UNIT = new RegExp(
  `^(${NUMBER})\\s+(${UNITS.map((unit) => unit.replace('.', '\\.')).join('|')})$`,
);

/** The figure part and the unit after it, or the whole value as figures. */
export function splitNumericText(value: string | number): { figures: string; unit?: string } {
  const text = String(value);
  const match = typeof value === 'string' ? NUMBER_WITH_UNIT.exec(text.trim()) : null;
  return match?.[1] && match[2] ? { figures: match[1], unit: match[2] } : { figures: text };
}

export function moneyFigures(value: unknown, currency: Currency, showSign = false): string {
  const amount = whole(value);
  const plus = showSign && amount > 0 ? '+' : '';
  return plus + formatMoney(amount, currency, currency === 'USD');
}

export function currencyOf(value: unknown): Currency {
  return value === 'USD' ? 'USD' : 'SYP';
}

export type QuantityUnit = 'carton' | 'piece' | 'kg';

export function unitLabel(unit: unknown): string {
  if (unit === 'carton') return 'كرتونة';
  if (unit === 'kg') return 'كغ';
  return 'قطعة';
}

export function quantityFigures(unit: unknown, quantity: unknown, quantityMilli: unknown): string {
  if (unit === 'kg') return formatMilliGrouped(whole(quantityMilli), true);
  const count = whole(quantity);
  const digits = Math.abs(count)
    .toString()
    .replace(/\B(?=(\d{3})+$)/g, ',');
  return `${count < 0 ? DISPLAY_MINUS : ''}${digits}`;
}

export type DateTimeMode = 'datetime' | 'date' | 'time';

/** A date key as it is, an instant in UTC+3; anything unreadable as the empty mark. */
export function dateTimeText(iso: unknown, mode: DateTimeMode = 'datetime'): string {
  if (typeof iso !== 'string' || iso.trim() === '') return EMPTY_MARK;
  const text = iso.trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) return isValidDateKey(text) && mode !== 'time' ? text : EMPTY_MARK;
  const instant = text.replace(/\s+(?=[+-]\d{2}:?\d{2}$)/, '');
  if (Number.isNaN(parseBusinessTime(instant))) return EMPTY_MARK;
  const shown =
    mode === 'date'
      ? businessDateOf(instant)
      : mode === 'time'
        ? formatBusinessTime(instant)
        : formatBusinessDateTime(instant);
  return shown === '' ? EMPTY_MARK : shown;
}

export function rateFigures(sypPerUsd: unknown): string {
  return whole(sypPerUsd)
    .toString()
    .replace(/\B(?=(\d{3})+$)/g, ',');
}
