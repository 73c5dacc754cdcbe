// Reading rules that turn loosely typed backend columns into record fields. None of them fails:
// a missing, null or ill-typed column gives the rule's default.
import type { Currency } from './records';

export const DEFAULT_EXCHANGE_RATE = 11500;

export type Row = Readonly<Record<string, unknown>>;

/** A row that is not a plain object reads as an empty one. */
export function asRow(value: unknown): Row {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Row) : {};
}

/** The first of the columns that holds something (not missing, null or the empty text). */
export function firstPresent(row: Row, ...columns: string[]): unknown {
  for (const column of columns) {
    const value = row[column];
    if (value !== undefined && value !== null && value !== '') return value;
  }
  return undefined;
}

export function num(value: unknown, fallback: number): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : fallback;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return fallback;
}

/** Nearest integer, halves toward positive infinity; never negative zero. */
export function int(value: unknown, fallback = 0): number {
  return Math.round(num(value, fallback)) + 0;
}

export function intNonNegative(value: unknown, fallback = 0): number {
  return Math.max(0, int(value, fallback));
}

/** max(min, rounded), for counts that must be at least `min`. */
export function intAtLeast(min: number, value: unknown, fallback: number): number {
  return Math.max(min, int(value, fallback));
}

export function text(value: unknown, fallback = ''): string {
  return typeof value === 'string' ? value : fallback;
}

export function textOpt(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Text when non-empty, else null: for fields where null carries a meaning. */
export function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

export function currency(value: unknown): Currency {
  return value === 'USD' ? 'USD' : 'SYP';
}

/** Syrian pounds per US dollar: a positive integer. */
export function rate(value: unknown): number {
  const n = num(value, DEFAULT_EXCHANGE_RATE);
  return n > 0 ? Math.max(1, Math.round(n)) : DEFAULT_EXCHANGE_RATE;
}

/** A rounded non-negative integer, or absent when the column is null, unreadable or negative. */
export function intNonNegativeOpt(value: unknown): number | undefined {
  if (value === null || value === undefined) return undefined;
  const n = num(value, Number.NaN);
  return Number.isFinite(n) && n >= 0 ? Math.round(n) + 0 : undefined;
}

function inRange(limit: number, value: unknown): number | undefined {
  const n = num(value, Number.NaN);
  return Number.isFinite(n) && n >= -limit && n <= limit ? n : undefined;
}

export function lat(value: unknown): number {
  return inRange(90, value) ?? 0;
}

export function lng(value: unknown): number {
  return inRange(180, value) ?? 0;
}

export function latOpt(value: unknown): number | undefined {
  return value === undefined || value === null || value === '' ? undefined : inRange(90, value);
}

export function lngOpt(value: unknown): number | undefined {
  return value === undefined || value === null || value === '' ? undefined : inRange(180, value);
}

/** One of the allowed texts, or the fallback for anything else. */
export function oneOf<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return allowed.find((candidate) => candidate === value) ?? fallback;
}

/** The member objects of a list column (non-objects dropped); undefined when it is no list. */
export function objectMembers(value: unknown): Row[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.filter((member): member is Row => asRow(member) === member);
}

export function nowIso(): string {
  return new Date().toISOString();
}

/** Spreads into a record only when the value is present, so optional fields stay absent. */
export function optional<K extends string, V>(key: K, value: V | undefined): { [P in K]?: V } {
  return (value === undefined ? {} : { [key]: value }) as { [P in K]?: V };
}
