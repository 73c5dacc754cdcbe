// The CSV writer of the workspace's exports: a byte-order mark so spreadsheets read Arabic,
// CR LF lines, and cells that a spreadsheet cannot mistake for formulas.

export type CsvCell = string | number | null | undefined;

// Control characters are exactly what these patterns look for.
/* eslint-disable no-control-regex */
const CONTROL_START = /^[\u0001-\u0008\u000B\u000C\u000E-\u001F\u007F\t\r]/;
const IGNORED_LEAD = /^[\s\u0000-\u001F\u007F\u200B-\u200F\u202A-\u202E\u2066-\u2069\u061C\uFEFF]*/;
const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_NEGATIVE = /^-\d+(\.\d+)?$/;
const NUL = /\u0000/g;
/* eslint-enable no-control-regex */

function textCell(value: string): string {
  let text = value.replace(NUL, '');
  if (!PLAIN_NEGATIVE.test(text.trim())) {
    const lead = text.replace(IGNORED_LEAD, '');
    if (CONTROL_START.test(text) || FORMULA_START.test(lead)) text = `'${text}`;
  }
  return /[",\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function csvCell(value: CsvCell): string {
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '0';
  return textCell(value ?? '');
}

export function writeCsv(headers: readonly string[], rows: readonly (readonly CsvCell[])[]): string {
  const lines = [headers, ...rows].map((row) => row.map(csvCell).join(','));
  return `\uFEFF${lines.join('\r\n')}`;
}

/** Dollars with exactly two decimals from cents. */
export function dollars(cents: number): string {
  const whole = Math.round(cents);
  const sign = whole < 0 ? '-' : '';
  const magnitude = Math.abs(whole);
  return `${sign}${Math.floor(magnitude / 100)}.${String(magnitude % 100).padStart(2, '0')}`;
}
