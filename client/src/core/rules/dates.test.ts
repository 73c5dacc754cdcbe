import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  addDaysToDateKey,
  businessDateOf,
  dateKeyInRange,
  formatBusinessDateTime,
  formatBusinessTime,
  isValidDateKey,
  parseBusinessTime,
  sameBusinessDay,
  todayBusinessDate,
} from './dates';

const at = (iso: string) => Date.parse(iso);

describe('isValidDateKey', () => {
  it.each([
    ['2025-01-31', true],
    ['2024-02-29', true],
    ['2000-02-29', true],
    ['1900-02-28', false],
    ['2100-02-29', false],
    ['2025-02-29', false],
    ['2025-02-30', false],
    ['2025-04-31', false],
    ['2025-13-01', false],
    ['2025-00-10', false],
    ['2025-01-00', false],
    ['1970-01-01', true],
    ['1969-12-31', false],
    ['2200-12-31', true],
    ['2201-01-01', false],
    ['2025-1-01', false],
    ['2025/01/01', false],
    [' 2025-01-01', false],
    [20250101, false],
    [null, false],
  ])('%j → %s', (value, expected) => {
    expect(isValidDateKey(value)).toBe(expected);
  });
});

describe('parseBusinessTime', () => {
  it.each([
    ['2025-01-31T09:15:02.123Z', at('2025-01-31T09:15:02.123Z')],
    ['2025-01-31', at('2025-01-31T09:00:00Z')],
    ['  2025-01-31  ', at('2025-01-31T09:00:00Z')],
    ['2025-01-31 09:15', at('2025-01-31T06:15:00Z')],
    ['2025-01-31 09:15:02.123456+00', at('2025-01-31T09:15:02.123Z')],
    ['2025-01-31 09:15:02 +00:00', at('2025-01-31T09:15:02Z')],
    ['2025-01-31T09:15:02 Z', at('2025-01-31T09:15:02Z')],
    ['2025-01-31T09:15:02+0530', at('2025-01-31T03:45:02Z')],
    ['2025-01-31T09:15:02-02', at('2025-01-31T11:15:02Z')],
    ['2025-01-31T09:15', at('2025-01-31T06:15:00Z')],
    ['2025-01-31T09:15:02.5', at('2025-01-31T06:15:02.500Z')],
    ['2025-01-31T09:15:02.57Z', at('2025-01-31T09:15:02.570Z')],
  ])('%j → %s', (value, expected) => {
    expect(parseBusinessTime(value)).toBe(expected);
  });

  it.each([
    '',
    'yesterday',
    '2025-02-30',
    '2025-02-30T10:00:00Z',
    '2025-01-31T25:00Z',
    '2025-01-31T10:60Z',
    '2025-01-31T',
    '2025-01-31 nine',
    '31/01/2025',
    '2025-01-31T10:00:00+99:00',
  ])('reads %j as not-a-number', (value) => {
    expect(parseBusinessTime(value)).toBeNaN();
  });

  it('takes dates and finite numbers as they are', () => {
    expect(parseBusinessTime(new Date(1234))).toBe(1234);
    expect(parseBusinessTime(1234)).toBe(1234);
    expect(parseBusinessTime(Number.POSITIVE_INFINITY)).toBeNaN();
    expect(parseBusinessTime(new Date(Number.NaN))).toBeNaN();
    expect(parseBusinessTime(null)).toBeNaN();
    expect(parseBusinessTime({})).toBeNaN();
  });
});

describe('businessDateOf', () => {
  it.each([
    ['2025-03-01T22:30:00Z', '2025-03-02'],
    ['2025-03-01T20:59:59.999Z', '2025-03-01'],
    ['2025-03-01T21:00:00Z', '2025-03-02'],
    ['2025-03-01T23:30:00+03:00', '2025-03-01'],
    ['2025-03-01 23:30', '2025-03-01'],
    ['2025-03-01', '2025-03-01'],
    ['2025-02-30', ''],
    ['2025-99-99', ''],
    ['not a date', ''],
    [null, ''],
    [undefined, ''],
  ])('%j → %j', (value, expected) => {
    expect(businessDateOf(value)).toBe(expected);
  });

  it('reads dates and epoch milliseconds', () => {
    expect(businessDateOf(new Date('2024-12-31T21:00:00Z'))).toBe('2025-01-01');
    expect(businessDateOf(at('2024-12-31T20:00:00Z'))).toBe('2024-12-31');
  });

  describe('today', () => {
    beforeEach(() => {
      vi.useFakeTimers();
      vi.setSystemTime(new Date('2025-06-10T22:00:00Z'));
    });
    afterEach(() => {
      vi.useRealTimers();
    });

    it('is the UTC+3 date of now without an argument', () => {
      expect(businessDateOf()).toBe('2025-06-11');
      expect(todayBusinessDate()).toBe('2025-06-11');
    });
  });

  it('todayBusinessDate takes the date to read', () => {
    expect(todayBusinessDate(new Date('2025-06-10T20:00:00Z'))).toBe('2025-06-10');
  });
});

describe('addDaysToDateKey', () => {
  it.each([
    ['2025-01-31', 1, '2025-02-01'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2025-03-01', -1, '2025-02-28'],
    ['2025-01-01', 365, '2026-01-01'],
    ['2025-01-01', 0.6, '2025-01-02'],
    ['2025-01-01', -0.4, '2025-01-01'],
    ['1970-01-01', -1, ''],
    ['2200-12-31', 1, ''],
    ['2025-02-30', 1, ''],
    ['2025-01-01', Number.NaN, ''],
  ])('%s + %s → %j', (key, days, expected) => {
    expect(addDaysToDateKey(key, days)).toBe(expected);
  });
});

describe('sameBusinessDay', () => {
  it.each([
    ['2025-03-01T22:30:00Z', '2025-03-02', true],
    ['2025-03-01T20:30:00Z', '2025-03-02', false],
    ['2025-03-02', '2025-03-02', true],
    ['', '', false],
    [null, null, false],
    ['garbage', 'garbage', false],
  ])('%j and %j → %s', (a, b, expected) => {
    expect(sameBusinessDay(a, b)).toBe(expected);
    expect(sameBusinessDay(b, a)).toBe(expected);
  });
});

describe('dateKeyInRange', () => {
  it.each([
    ['2025-03-05', '2025-03-01', '2025-03-10', true],
    ['2025-03-01', '2025-03-01', '2025-03-10', true],
    ['2025-03-10', '2025-03-01', '2025-03-10', true],
    ['2025-03-11', '2025-03-01', '2025-03-10', false],
    ['2025-03-05', '2025-03-10', '2025-03-01', true],
    ['2025-03-05', '', '2025-03-10', true],
    ['2025-03-05', '2025-03-01', null, true],
    ['2025-03-05', '', '', true],
    ['2025-02-28', '2025-03-01', undefined, false],
    ['2025-03-10T21:30:00Z', '2025-03-01', '2025-03-10', false],
    ['2025-03-05', 'bad bound', '2025-03-10', false],
    ['2025-03-05', '2025-03-01', '2025-02-30', false],
    ['', '2025-03-01', '2025-03-10', false],
    [null, '', '', false],
  ])('%j in [%j, %j] → %s', (value, from, to, expected) => {
    expect(dateKeyInRange(value, from, to)).toBe(expected);
  });
});

describe('formatBusinessDateTime and formatBusinessTime', () => {
  it.each([
    ['2025-01-31T21:05:00Z', '2025-02-01 00:05', '00:05'],
    ['2025-01-31T09:15:59.999Z', '2025-01-31 12:15', '12:15'],
    ['2025-01-31 09:15', '2025-01-31 09:15', '09:15'],
    ['2025-01-31', '2025-01-31', '12:00'],
    ['bad', '', ''],
    [null, '', ''],
  ])('%j → %j / %j', (value, dateTime, time) => {
    expect(formatBusinessDateTime(value)).toBe(dateTime);
    expect(formatBusinessTime(value)).toBe(time);
  });
});
