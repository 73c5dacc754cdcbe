import { describe, expect, it } from 'vitest';
import { WEEKDAY_KEYS, WEEKDAY_LABELS, isWeekdayKey, weekdayIndex, weekdayKey } from './weekdays';

describe('weekdayIndex', () => {
  it.each([
    ['a Friday evening at 22:00 UTC (Saturday in UTC+3)', new Date('2025-03-07T22:00:00Z'), 0],
    ['a Friday at 20:59 UTC', new Date('2025-03-07T20:59:00Z'), 6],
    ['a Saturday noon', new Date('2025-03-08T09:00:00Z'), 0],
    ['a Sunday', new Date('2025-03-09T09:00:00Z'), 1],
    ['a Thursday', new Date('2025-03-06T09:00:00Z'), 5],
    ['a Friday date key', '2025-03-07', 6],
    ['a Saturday date key', '2025-03-08', 0],
  ])('%s → %s', (_, date, expected) => {
    expect(weekdayIndex(date)).toBe(expected);
  });

  it('gives NaN for an unreadable date', () => {
    expect(weekdayIndex('someday')).toBeNaN();
  });
});

describe('weekdayKey', () => {
  it.each([
    [0, 'sat'],
    [6, 'fri'],
    [7, 'sat'],
    [-1, 'fri'],
    [-8, 'fri'],
    [2.9, 'mon'],
    [-0.5, 'sat'],
    [Number.NaN, 'sat'],
  ])('%s → %s', (index, expected) => {
    expect(weekdayKey(index)).toBe(expected);
  });

  it('matches every index to its label', () => {
    expect(WEEKDAY_KEYS.map((key) => WEEKDAY_LABELS[key])).toEqual([
      'السبت',
      'الأحد',
      'الاثنين',
      'الثلاثاء',
      'الأربعاء',
      'الخميس',
      'الجمعة',
    ]);
  });

  it('recognises exactly the seven keys', () => {
    expect(['sat', 'fri', 'SUN', 'Mon', 3, null].map(isWeekdayKey)).toEqual([
      true,
      true,
      false,
      false,
      false,
      false,
    ]);
  });
});
