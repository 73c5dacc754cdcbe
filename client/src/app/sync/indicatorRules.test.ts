import { describe, expect, it } from 'vitest';
import type { SyncState } from '../../core/store';
import { indicatorFace, lastReachAge, lastSyncAge, syncBadgeFace } from './indicatorRules';

describe('indicatorFace', () => {
  const cases: [boolean, SyncState, number, number, boolean, string, number | undefined][] = [
    [true, 'syncing', 3, 1, false, 'جاري المزامنة...', undefined],
    [true, 'needs_attention', 3, 0, false, 'بانتظار إعادة الإرسال', 3],
    [true, 'synced', 3, 2, false, 'بانتظار إعادة الإرسال', 2],
    [true, 'offline_saved', 4, 0, false, 'بانتظار الإرسال', 4],
    [true, 'synced', 0, 0, false, 'متصل ومحدّث', undefined],
    [true, 'synced', 0, 0, true, '', undefined],
    [false, 'syncing', 4, 1, false, 'دون إنترنت — محفوظ محلياً', 4],
    [false, 'synced', 0, 0, false, 'دون إنترنت — محفوظ محلياً', undefined],
  ];
  it.each(cases)(
    'online %s, %s, %d pending, %d failed, calm %s → %s (%s)',
    (online, state, pending, failed, calm, text, count) => {
      const face = indicatorFace(online, state, pending, failed, calm);
      expect([face.text, face.count]).toEqual([text, count]);
    },
  );
});

describe('indicatorFace with the server unreachable', () => {
  it.each([
    [true, 'offline_saved', 1, 0, 'تعذّر الوصول إلى الخادم', 1],
    [true, 'needs_attention', 3, 2, 'تعذّر الوصول إلى الخادم', 3],
    [true, 'synced', 0, 0, 'تعذّر الوصول إلى الخادم', undefined],
    [true, 'syncing', 1, 0, 'جاري المزامنة...', undefined],
    [false, 'offline_saved', 2, 0, 'دون إنترنت — محفوظ محلياً', 2],
  ] as const)(
    'online %s, %s, %d pending, %d failed → %s (%s)',
    (online, state, pending, failed, text, count) => {
      const face = indicatorFace(online, state, pending, failed, true, true);
      expect([face.text, face.count]).toEqual([text, count]);
    },
  );

  it('tells the age of the last answer, or that there was none', () => {
    const now = Date.parse('2025-03-01T09:10:00.000Z');
    expect(lastReachAge(null, now)).toBe('لم يتم الاتصال بعد');
    expect(lastReachAge('2025-03-01T09:07:30.000Z', now)).toBe('منذ 3 د');
  });
});

describe('lastSyncAge', () => {
  const now = Date.parse('2025-03-01T09:10:00.000Z');
  it.each([
    [null, 'تلقائية بالخلفية'],
    ['2025-03-01T09:09:50.000Z', 'الآن'],
    ['2025-03-01T09:09:15.000Z', 'منذ 45 ث'],
    ['2025-03-01T09:07:30.000Z', 'منذ 3 د'],
  ])('%s → %s', (at, text) => {
    expect(lastSyncAge(at, now)).toBe(text);
  });
});

describe('syncBadgeFace', () => {
  it.each([
    ['synced', 'وصلت للإدارة'],
    ['syncing', 'جارٍ الإرسال'],
    ['needs_attention', 'بانتظار إعادة الإرسال'],
    ['offline_saved', 'محفوظة على الجهاز'],
    [undefined, 'محفوظة على الجهاز'],
  ])('%s → %s', (state, text) => {
    expect(syncBadgeFace(state).text).toBe(text);
  });
});
