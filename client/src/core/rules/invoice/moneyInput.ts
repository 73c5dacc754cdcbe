// Amounts as drivers type them: Arabic or Latin digits, grouped thousands with "," "." or "،",
// and a decimal part. Ambiguous texts are read the way the currency makes likely (1.500 is
// fifteen hundred pounds but one and a half dollars); anything else is refused, never guessed.
import { MAX_SAFE, clampNonNegative } from '../money';
import type { Currency } from '../../store/records';
import { stripInvisibleMarks, toLatinDigits } from '../typedText';

export type MoneyReading = { valid: true; minor: number } | { valid: false; minor: 0 };

const INVALID: MoneyReading = { valid: false, minor: 0 };
const MAX_INPUT_LENGTH = 48;
const GROUP_HEAD = '[1-9]\\d{0,2}';

function isGrouped(parts: readonly string[]): boolean {
  const [head = '', ...groups] = parts;
  return new RegExp(`^${GROUP_HEAD}$`).test(head) && groups.every((group) => /^\d{3}$/.test(group));
}

function groupedWith(separator: string): RegExp {
  const escaped = separator === '.' ? '\\.' : separator;
  return new RegExp(`^${GROUP_HEAD}(?:${escaped}\\d{3})+$`);
}

/** Both kinds of separator: one of them groups thousands, the last one is the decimal point. */
function withDotAndComma(text: string, comma: string): string | undefined {
  const lastComma = text.lastIndexOf(comma);
  const lastDot = text.lastIndexOf('.');
  const [decimalMark, groupMark] = lastComma > lastDot ? [comma, '.'] : ['.', comma];
  const pieces = text.split(decimalMark);
  if (pieces.length !== 2) return undefined;
  const [integer = '', fraction = ''] = pieces;
  if (!groupedWith(groupMark).test(integer)) return undefined;
  if (!(decimalMark === comma ? /^\d{1,3}$/ : /^\d+$/).test(fraction)) return undefined;
  return `${integer.split(groupMark).join('')}.${fraction}`;
}

function withArabicComma(text: string): string | undefined {
  const parts = text.split('\u060C');
  if (parts.length >= 3) return isGrouped(parts) ? parts.join('') : undefined;
  const [integer = '', fraction = ''] = parts;
  return /^\d+$/.test(integer) && /^\d{1,3}$/.test(fraction) ? `${integer}.${fraction}` : undefined;
}

function withComma(text: string): string | undefined {
  const parts = text.split(',');
  if (parts.length >= 3) return isGrouped(parts) ? parts.join('') : undefined;
  const [integer = '', fraction = ''] = parts;
  if (/^\d{3}$/.test(fraction) && isGrouped(parts)) return integer + fraction;
  if (/^\d{1,2}$/.test(fraction) || (/^\d{3}$/.test(fraction) && /^0+$/.test(integer))) {
    return `${integer}.${fraction}`;
  }
  return undefined;
}

function withDot(text: string, currency: Currency): string | undefined {
  const parts = text.split('.');
  if (parts.length >= 3) return isGrouped(parts) ? parts.join('') : undefined;
  if (currency === 'SYP' && groupedWith('.').test(text)) return parts.join('');
  return text;
}

function plainDecimal(text: string, currency: Currency): string | undefined {
  const hasArabicComma = text.includes('\u060C');
  const hasComma = text.includes(',');
  if (hasArabicComma && hasComma) return undefined;
  const comma = hasArabicComma ? '\u060C' : hasComma ? ',' : undefined;
  if (comma && text.includes('.')) return withDotAndComma(text, comma);
  if (hasArabicComma) return withArabicComma(text);
  if (hasComma) return withComma(text);
  if (text.includes('.')) return withDot(text, currency);
  return text;
}

function toMinor(decimal: string, currency: Currency): number {
  const [integerDigits = '', fraction = ''] = decimal.split('.');
  const integer = integerDigits.replace(/^0+/, '');
  if (integer.length > 16) return Number(MAX_SAFE);
  const units = BigInt(integer === '' ? '0' : integer);
  const digit = (index: number) => BigInt(Number(fraction[index] ?? '0'));
  if (currency === 'USD') {
    const roundUp = digit(2) >= 5n ? 1n : 0n;
    return clampNonNegative(units * 100n + digit(0) * 10n + digit(1) + roundUp);
  }
  return clampNonNegative(units + (digit(0) >= 5n ? 1n : 0n));
}

export function parseMoneyInput(text: unknown, currency: Currency): MoneyReading {
  if (typeof text !== 'string') return INVALID;
  const trimmed = stripInvisibleMarks(text).trim();
  if (trimmed === '' || trimmed.length > MAX_INPUT_LENGTH || /[-\u2212\u2013\u2014]/.test(trimmed)) {
    return INVALID;
  }
  const compact = toLatinDigits(trimmed)
    .replace(/\u066B/g, '.')
    .replace(/\u066C/g, ',')
    .replace(/[\s$]/g, '');
  if (!/^[\d.,\u060C]+$/.test(compact) || /[.,\u060C]{2}/.test(compact) || /[.,\u060C]$/.test(compact)) {
    return INVALID;
  }
  const decimal = plainDecimal(compact, currency);
  if (decimal === undefined || !/^\d*(\.\d*)?$/.test(decimal) || decimal === '' || decimal === '.') {
    return INVALID;
  }
  return { valid: true, minor: toMinor(decimal, currency) };
}

/** The editable text of an amount: "" for nothing, "12.5" style for dollars, whole pounds. */
export function formatMoneyInput(minor: unknown, currency: Currency): string {
  if (typeof minor !== 'number' || !Number.isFinite(minor) || minor <= 0) return '';
  const amount = BigInt(Math.round(minor));
  if (currency === 'SYP') return amount.toString();
  const text = `${amount / 100n}.${(amount % 100n).toString().padStart(2, '0')}`;
  return text.endsWith('.00') ? text.slice(0, -3) : text;
}
