// How the manager's money, count and weight fields are read. Amounts accept Arabic or Latin
// digits and the usual separators; a comma before exactly three digits groups thousands, except
// in dollars where "1,500" is one and a half dollars unless the digits are 000.
import type { Currency } from '../../../core/store';
import { formatMilli, parseDecimalToMilli } from '../../../core/store';
import { stripInvisibleMarks, toLatinDigits } from '../../../core/rules/typedText';

const MAX_AMOUNT_TEXT = 48;
const MAX_WEIGHT_TEXT = 64;
const DASHES = /[-\u2212\u2013\u2014]/g;
const GROUP_HEAD = /^[1-9]\d{0,2}$/;

function digitsOnly(text: string): string {
  return toLatinDigits(text)
    .replace(/\u066B/g, '.')
    .replace(/[\u066C\s]/g, '');
}

function resolveSeparators(text: string, currency: Currency | null): string {
  if (text.includes('.')) {
    const parts = text.split('.');
    if (parts.length === 2 && !/[,\u060C]/.test(parts[1] ?? '')) {
      return `${(parts[0] ?? '').replace(/[,\u060C]/g, '')}.${parts[1] ?? ''}`;
    }
    return text;
  }
  const arabic = text.includes('\u060C');
  const ascii = text.includes(',');
  if (arabic && !ascii) {
    const parts = text.split('\u060C');
    if (parts.length === 2) return `${parts[0] === '' ? '0' : parts[0]}.${parts[1]}`;
    return parts.join('');
  }
  if (ascii && !arabic) {
    const parts = text.split(',');
    const [head = '', second = ''] = parts;
    if (parts.length === 2) {
      const thousands =
        /^\d{3}$/.test(second) && GROUP_HEAD.test(head) && (currency !== 'USD' || second === '000');
      return thousands ? head + second : `${head}.${second}`;
    }
    const grouped = GROUP_HEAD.test(head) && parts.slice(1).every((part) => /^\d{3}$/.test(part));
    return grouped ? parts.join('') : text;
  }
  return text;
}

/** Exact decimal shifting: "14.555" dollars is 1456 cents, never 1455 through a float. */
function toMinorUnits(decimal: string, shift: number): number | null {
  const [integer = '', fraction = ''] = decimal.split('.');
  const padded = fraction.padEnd(shift + 1, '0');
  const digits = `${integer}${padded.slice(0, shift)}`.replace(/^0+(?=\d)/, '');
  let value = BigInt(digits === '' ? '0' : digits);
  if (Number(padded[shift]) >= 5) value += 1n;
  return value > BigInt(Number.MAX_SAFE_INTEGER) ? null : Number(value);
}

export interface AmountOptions {
  /** Null reads a plain number (a rate, a percentage). */
  currency: Currency | null;
  allowNegative?: boolean;
}

/** An amount in minor units, or null when the text is not one. */
export function parseAmountEntry(
  text: string,
  { currency, allowNegative = false }: AmountOptions,
): number | null {
  let cleaned = stripInvisibleMarks(text).trim();
  if (cleaned === '' || cleaned.length > MAX_AMOUNT_TEXT) return null;
  if (DASHES.test(cleaned)) {
    if (!allowNegative) return null;
    cleaned = cleaned.replace(DASHES, '-');
  }
  let compact = digitsOnly(cleaned);
  const negative = compact.startsWith('-');
  if (negative) compact = compact.slice(1);
  const decimal = resolveSeparators(compact, currency);
  if (!/^\d*\.?\d*$/.test(decimal) || !/\d/.test(decimal)) return null;
  const minor = toMinorUnits(decimal, currency === 'USD' ? 2 : 0);
  if (minor === null) return null;
  return negative && minor !== 0 ? -minor : minor;
}

/** A whole count (pieces per carton, cartons, loose pieces), or null. */
export function parseWholeCount(text: string): number | null {
  const compact = toLatinDigits(stripInvisibleMarks(text)).replace(/[\u066C,\s]/g, '');
  if (!/^\d+$/.test(compact)) return null;
  const value = Number(compact);
  return Number.isSafeInteger(value) ? value : null;
}

/** A weight in thousandths of a kilogram, or null. */
export function parseKgEntry(text: string): number | null {
  const cleaned = stripInvisibleMarks(text).trim();
  if (cleaned === '' || cleaned.length > MAX_WEIGHT_TEXT || /[-\u2212\u2013\u2014]/.test(cleaned))
    return null;
  const compact = digitsOnly(cleaned);
  if (!/\d/.test(compact) || !/^[\d.,\u060C]+$/.test(compact)) return null;
  if (compact.includes(',') && compact.includes('\u060C')) return null;
  if (compact.includes('.')) {
    const parts = compact.split('.');
    if (parts.length !== 2 || /[,\u060C]/.test(parts[1] ?? '')) return null;
  }
  return parseDecimalToMilli(compact);
}

/** The text an amount shows in its field: empty when not positive, dollars without trailing zeros. */
export function amountInputText(minor: number, currency: Currency): string {
  if (!Number.isFinite(minor) || minor <= 0) return '';
  const whole = Math.round(minor);
  if (currency === 'SYP') return String(whole);
  return (whole / 100).toFixed(2).replace(/\.?0+$/, '');
}

/** Kilograms for a field: up to three decimals, no grouping, trailing zeros removed. */
export function kgInputText(milli: number): string {
  return formatMilli(Math.max(0, Math.round(milli)));
}
