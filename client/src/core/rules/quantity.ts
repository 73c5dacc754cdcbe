// Weights and kilogram quantities are integers of thousandths; counted stock is whole pieces.
import { DISPLAY_MINUS, MAX_SAFE, big, clampNonNegative, groupThousands, whole } from './money';
import type { SaleMode } from '../store/records';
import { stripInvisibleMarks, toLatinDigits } from './typedText';

function splitMilli(value: unknown): { negative: boolean; integer: bigint; fraction: bigint } {
  const w = big(value);
  const magnitude = w < 0n ? -w : w;
  return { negative: w < 0n, integer: magnitude / 1000n, fraction: magnitude % 1000n };
}

function fractionText(fraction: bigint, fixed: boolean): string {
  const digits = fraction.toString().padStart(3, '0');
  if (fixed) return `.${digits}`;
  return fraction === 0n ? '' : `.${digits.replace(/0+$/, '')}`;
}

/** Thousandths as an editable decimal: 12500 → "12.5", fixed → "12.500"; ASCII minus. */
export function formatMilli(value: unknown, fixed = false): string {
  const { negative, integer, fraction } = splitMilli(value);
  return `${negative ? '-' : ''}${integer}${fractionText(fraction, fixed)}`;
}

/** The display form of formatMilli: grouped thousands and the minus sign U+2212. */
export function formatMilliGrouped(value: unknown, fixed = false): string {
  const { negative, integer, fraction } = splitMilli(value);
  return `${negative ? DISPLAY_MINUS : ''}${groupThousands(integer)}${fractionText(fraction, fixed)}`;
}

const OUT_OF_STOCK = '0 (نفد)';

/** Stock as cartons and pieces, or as kilograms for products sold by weight. */
export function formatStockText(
  stock: unknown,
  piecesPerCarton: unknown,
  saleMode: SaleMode = 'unit',
): string {
  if (saleMode === 'weight') {
    const w = whole(stock);
    return w === 0 ? OUT_OF_STOCK : `${formatMilliGrouped(w)} كغ`;
  }
  const perCarton = BigInt(Math.max(1, whole(piecesPerCarton)));
  const r = big(stock);
  const magnitude = r < 0n ? -r : r;
  const sign = r < 0n ? -1n : 1n;
  const cartons = sign * (magnitude / perCarton);
  const pieces = sign * (magnitude % perCarton);
  if (cartons === 0n && pieces === 0n) return OUT_OF_STOCK;
  if (pieces === 0n) return `${cartons} كرتونة`;
  if (cartons === 0n) return `${pieces} قطعة`;
  return `${cartons} كرتونة و ${pieces < 0n ? -pieces : pieces} قطعة`;
}

const NEGATIVE_SIGNS = /[-\u2212\u2013\u2014]/;

/** Decides what the comma separators of a typed number mean and leaves one "." at most. */
function resolveSeparators(text: string): string {
  if (text.includes('.')) return text.replace(/[,\u060C]/g, '');
  if (text.includes('\u060C')) {
    const parts = text.split('\u060C');
    return parts.join(parts.length === 2 ? '.' : '');
  }
  if (text.includes(',')) {
    const parts = text.split(',');
    if (parts.length > 2) return parts.join('');
    const [a = '', c = ''] = parts;
    const isThousands = c.length === 3 && /^\d+$/.test(a) && (c === '000' || Number(a) >= 50);
    return isThousands ? a + c : `${a}.${c}`;
  }
  return text;
}

/**
 * Reads a quantity typed on an Arabic or Latin keyboard as thousandths. Negative, empty or
 * unreadable input gives 0; the result never exceeds the largest safe integer.
 */
export function parseDecimalToMilli(input: unknown): number {
  if (typeof input !== 'string') return 0;
  const cleaned = stripInvisibleMarks(input).trim();
  if (cleaned === '' || cleaned.length > 64 || NEGATIVE_SIGNS.test(cleaned)) return 0;
  const normalised = resolveSeparators(
    toLatinDigits(cleaned)
      .replace(/\u066B/g, '.')
      .replace(/[\u066C\s]/g, ''),
  );
  if (!/^\d*(\.\d*)?$/.test(normalised) || normalised === '.') return 0;
  const [integerText = '', fractionDigits = ''] = normalised.split('.');
  const integer = integerText.replace(/^0+/, '') || '0';
  if (integer.length > 16) return Number(MAX_SAFE);
  const fraction = fractionDigits.slice(0, 4).padEnd(4, '0');
  const roundUp = Number(fraction[3]) >= 5 ? 1n : 0n;
  return clampNonNegative(BigInt(integer) * 1000n + BigInt(fraction.slice(0, 3)) + roundUp);
}
