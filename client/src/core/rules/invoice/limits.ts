// How large one invoice may be. The server refuses a line of more than 999,999 units and more
// than 500 sale lines or 500 return lines (each list counted on its own); an invoice stored here
// beyond that could never be sent, so the cart stops at these limits and the commit refuses them.
import { MAX_LINE_QUANTITY, QUANTITY_TOO_LARGE } from './quantityInput';

/** The most sale lines, and separately the most return lines, of one invoice. */
export const MAX_INVOICE_LINES = 500;

export const TOO_MANY_LINES = 'TOO_MANY_LINES';
export const TOO_MANY_RETURNS = 'TOO_MANY_RETURNS';
export const LINE_QUANTITY_TOO_LARGE = 'LINE_QUANTITY_TOO_LARGE';

export type InvoiceLimitCode =
  typeof TOO_MANY_LINES | typeof TOO_MANY_RETURNS | typeof LINE_QUANTITY_TOO_LARGE;

export const TOO_MANY_LINES_TEXT = 'لا يمكن أن تتجاوز الفاتورة 500 سطر';
export const TOO_MANY_RETURNS_TEXT = 'لا يمكن أن تتجاوز مرتجعات الفاتورة 500 سطر';

type Counted = { quantity: number };

const tooLarge = (line: Counted) => line.quantity > MAX_LINE_QUANTITY;

/** Why an invoice with these lines may not be stored, or null when it may. */
export function invoiceLimitRefusal(
  lines: readonly Counted[],
  returns: readonly Counted[],
): InvoiceLimitCode | null {
  if (lines.length > MAX_INVOICE_LINES) return TOO_MANY_LINES;
  if (returns.length > MAX_INVOICE_LINES) return TOO_MANY_RETURNS;
  if (lines.some(tooLarge) || returns.some(tooLarge)) return LINE_QUANTITY_TOO_LARGE;
  return null;
}

const LIMIT_TEXTS: Readonly<Record<InvoiceLimitCode, string>> = {
  [TOO_MANY_LINES]: TOO_MANY_LINES_TEXT,
  [TOO_MANY_RETURNS]: TOO_MANY_RETURNS_TEXT,
  [LINE_QUANTITY_TOO_LARGE]: QUANTITY_TOO_LARGE,
};

/** The sentence a driver reads for a refused code, or null when the code is not a limit. */
export function invoiceLimitText(code: string): string | null {
  return Object.hasOwn(LIMIT_TEXTS, code) ? LIMIT_TEXTS[code as InvoiceLimitCode] : null;
}
