// Weekdays are numbered from Saturday (0) to Friday (6), the working week of the business.
import { BUSINESS_ZONE_OFFSET_MS, parseBusinessTime } from './dates';
import type { WeekdayKey } from '../store/records';

export const WEEKDAY_KEYS: readonly WeekdayKey[] = ['sat', 'sun', 'mon', 'tue', 'wed', 'thu', 'fri'];

export const WEEKDAY_LABELS: Readonly<Record<WeekdayKey, string>> = {
  sat: 'السبت',
  sun: 'الأحد',
  mon: 'الاثنين',
  tue: 'الثلاثاء',
  wed: 'الأربعاء',
  thu: 'الخميس',
  fri: 'الجمعة',
};

export function isWeekdayKey(value: unknown): value is WeekdayKey {
  return WEEKDAY_KEYS.some((key) => key === value);
}

/** 0 (Saturday) .. 6 (Friday) of the business day; NaN when the date cannot be read. */
export function weekdayIndex(date: Date | number | string = new Date()): number {
  const ms = parseBusinessTime(date);
  if (Number.isNaN(ms)) return Number.NaN;
  return (new Date(ms + BUSINESS_ZONE_OFFSET_MS).getUTCDay() + 1) % 7;
}

/** The key of any weekday number, wrapping around the week; a non-finite number counts as 0. */
export function weekdayKey(index: number): WeekdayKey {
  const position = Number.isFinite(index) ? ((Math.trunc(index) % 7) + 7) % 7 : 0;
  return WEEKDAY_KEYS[position] ?? 'sat';
}
