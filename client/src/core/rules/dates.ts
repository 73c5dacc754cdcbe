// Business dates: documents belong to a calendar day in a fixed UTC+3 zone with no daylight
// saving, written as date keys (YYYY-MM-DD).

export const BUSINESS_ZONE_OFFSET_MS = 10_800_000;
const DAY_MS = 86_400_000;
const MIN_YEAR = 1970;
const MAX_YEAR = 2200;

const DATE_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;
// A date and a time of day (hours and minutes, optional seconds and fraction), then a zone.
const DATE_TIME = /^(\d{4}-\d{2}-\d{2})T(\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?$/i;

function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function splitDateKey(key: string): [number, number, number] | null {
  const match = DATE_KEY.exec(key);
  if (!match) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  if (year < MIN_YEAR || year > MAX_YEAR || month < 1 || month > 12) return null;
  if (day < 1 || day > daysInMonth(year, month)) return null;
  return [year, month, day];
}

export function isValidDateKey(value: unknown): value is string {
  return typeof value === 'string' && value.length === 10 && splitDateKey(value) !== null;
}

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

/** The date key of an instant's UTC calendar day, or "" outside the supported years. */
function utcDateKey(ms: number): string {
  const date = new Date(ms);
  const key = `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
  return isValidDateKey(key) ? key : '';
}

/** Instant of noon, UTC+3, on a valid date key. */
function businessNoon([year, month, day]: [number, number, number]): number {
  return Date.UTC(year, month - 1, day, 12) - BUSINESS_ZONE_OFFSET_MS;
}

function zoneOffsetMs(zone: string | undefined): number | null {
  if (zone === undefined) return BUSINESS_ZONE_OFFSET_MS;
  if (zone.toUpperCase() === 'Z') return 0;
  const hours = Number(zone.slice(1, 3));
  const minutes = Number(zone.slice(4, 6));
  if (hours > 23 || minutes > 59) return null;
  return (zone.startsWith('-') ? -1 : 1) * (hours * 3_600_000 + minutes * 60_000);
}

/** Normalises the backend's lenient forms into date "T" time [zone]. */
function normaliseTimeText(raw: string): string {
  return raw
    .replace(/^(\d{4}-\d{2}-\d{2}) (?=\d{2}:\d{2})/, '$1T')
    .replace(/\s+(?=(?:Z|[+-]\d{2}(?::?\d{2})?)$)/i, '')
    .replace(/([+-]\d{2})(\d{2})$/, '$1:$2')
    .replace(/(T[\d:.]+[+-]\d{2})$/, '$1:00');
}

function parseTimeText(raw: string): number {
  const trimmed = raw.trim();
  const dateOnly = splitDateKey(trimmed);
  if (dateOnly) return businessNoon(dateOnly);
  const match = DATE_TIME.exec(normaliseTimeText(trimmed));
  if (!match) return Number.NaN;
  const [, dateKey = '', hh, mm, ss, fraction, zone] = match;
  const date = splitDateKey(dateKey);
  const hours = Number(hh);
  const minutes = Number(mm);
  const seconds = ss === undefined ? 0 : Number(ss);
  const offset = zoneOffsetMs(zone);
  if (!date || offset === null || hours > 23 || minutes > 59 || seconds > 59) return Number.NaN;
  const millis = fraction === undefined ? 0 : Number(fraction.slice(1, 4).padEnd(3, '0'));
  const [year, month, day] = date;
  return Date.UTC(year, month - 1, day, hours, minutes, seconds, millis) - offset;
}

/** Milliseconds since the epoch, or NaN when the value cannot be read as a time. */
export function parseBusinessTime(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number') return Number.isFinite(value) ? value : Number.NaN;
  if (typeof value === 'string') return parseTimeText(value);
  return Number.NaN;
}

/**
 * The business date (date key) of a value. With no argument: today. A valid date key is its
 * own business date; null, undefined and anything unreadable give "".
 */
export function businessDateOf(...args: [value?: unknown]): string {
  if (args.length === 0) return utcDateKey(Date.now() + BUSINESS_ZONE_OFFSET_MS);
  const [value] = args;
  if (value === null || value === undefined) return '';
  if (typeof value === 'string' && value.length === 10) return isValidDateKey(value) ? value : '';
  const ms = parseBusinessTime(value);
  return Number.isNaN(ms) ? '' : utcDateKey(ms + BUSINESS_ZONE_OFFSET_MS);
}

export function todayBusinessDate(date: Date = new Date()): string {
  return businessDateOf(date);
}

export function addDaysToDateKey(key: string, days: number): string {
  const parts = isValidDateKey(key) ? splitDateKey(key) : null;
  if (!parts || !Number.isFinite(days)) return '';
  const [year, month, day] = parts;
  return utcDateKey(Date.UTC(year, month - 1, day, 12) + Math.round(days) * DAY_MS);
}

export function sameBusinessDay(a: unknown, b: unknown): boolean {
  const first = businessDateOf(a);
  return first !== '' && first === businessDateOf(b);
}

function isOpenBound(bound: unknown): boolean {
  return bound === null || bound === undefined || bound === '';
}

/** Whether a value's business date lies between two bounds, both inclusive; empty bounds are open. */
export function dateKeyInRange(value: unknown, from: unknown, to: unknown): boolean {
  const key = businessDateOf(value);
  if (key === '') return false;
  let low = isOpenBound(from) ? '' : businessDateOf(from);
  let high = isOpenBound(to) ? '' : businessDateOf(to);
  if ((!isOpenBound(from) && low === '') || (!isOpenBound(to) && high === '')) return false;
  if (low !== '' && high !== '' && low > high) [low, high] = [high, low];
  return (low === '' || key >= low) && (high === '' || key <= high);
}

function businessClock(value: unknown): Date | null {
  const ms = parseBusinessTime(value);
  return Number.isNaN(ms) ? null : new Date(ms + BUSINESS_ZONE_OFFSET_MS);
}

/** "YYYY-MM-DD HH:MM" in UTC+3; a bare date key is returned as it is. */
export function formatBusinessDateTime(value: unknown): string {
  if (isValidDateKey(value)) return value;
  const clock = businessClock(value);
  if (!clock) return '';
  const key = utcDateKey(clock.getTime());
  return key === '' ? '' : `${key} ${pad(clock.getUTCHours())}:${pad(clock.getUTCMinutes())}`;
}

/** "HH:MM" in UTC+3. */
export function formatBusinessTime(value: unknown): string {
  const clock = businessClock(value);
  return clock ? `${pad(clock.getUTCHours())}:${pad(clock.getUTCMinutes())}` : '';
}
