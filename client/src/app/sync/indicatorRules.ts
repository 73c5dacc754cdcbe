// Which face the sync status indicator shows, and how old the last sync is in words.
import type { SyncState } from '../../core/store';

export type IndicatorIcon = 'spinning' | 'warning' | 'refresh' | 'dot' | 'check' | 'offline' | 'unreachable';

export interface IndicatorFace {
  icon: IndicatorIcon;
  text: string;
  compactText: string;
  count?: number;
}

export const INDICATOR_LABEL = 'حالة الاتصال والمزامنة';
export const SYNCED_TEXT = 'متصل ومحدّث';
export const UNREACHABLE_TEXT = 'تعذّر الوصول إلى الخادم';

export function indicatorFace(
  online: boolean,
  state: SyncState,
  pending: number,
  failed: number,
  calmWhenSynced = false,
  unreachable = false,
): IndicatorFace {
  const withCount = (face: IndicatorFace, count: number): IndicatorFace =>
    count > 0 ? { ...face, count } : face;
  if (!online) {
    return withCount(
      { icon: 'offline', text: 'دون إنترنت — محفوظ محلياً', compactText: 'دون إنترنت' },
      Math.max(pending, failed),
    );
  }
  if (state === 'syncing') return { icon: 'spinning', text: 'جاري المزامنة...', compactText: 'مزامنة...' };
  // Online as far as the browser knows, yet no answer from the server: nothing is being sent.
  if (unreachable) {
    return withCount(
      { icon: 'unreachable', text: UNREACHABLE_TEXT, compactText: 'الخادم غير متاح' },
      Math.max(pending, failed),
    );
  }
  if (state === 'needs_attention' || failed > 0) {
    return withCount(
      { icon: 'warning', text: 'بانتظار إعادة الإرسال', compactText: 'مراجعة' },
      failed > 0 ? failed : pending,
    );
  }
  if (pending > 0) return { icon: 'refresh', text: 'بانتظار الإرسال', compactText: 'معلّق', count: pending };
  if (calmWhenSynced) return { icon: 'dot', text: '', compactText: '' };
  return { icon: 'check', text: SYNCED_TEXT, compactText: 'متصل' };
}

export function lastSyncAge(lastSyncedAt: string | null, now: number): string {
  const time = lastSyncedAt === null ? Number.NaN : Date.parse(lastSyncedAt);
  if (!Number.isFinite(time)) return 'تلقائية بالخلفية';
  const seconds = Math.max(0, Math.floor((now - time) / 1000));
  if (seconds < 15) return 'الآن';
  if (seconds < 60) return `منذ ${seconds} ث`;
  return `منذ ${Math.round(seconds / 60)} د`;
}

/** The age of the server's last answer, for the unreachable state. */
export function lastReachAge(lastReachedAt: string | null, now: number): string {
  return lastReachedAt === null ? 'لم يتم الاتصال بعد' : lastSyncAge(lastReachedAt, now);
}

export interface BadgeFace {
  icon: 'check' | 'spinning' | 'warning' | 'offline';
  text: string;
}

export function syncBadgeFace(state: unknown): BadgeFace {
  switch (state) {
    case 'synced':
      return { icon: 'check', text: 'وصلت للإدارة' };
    case 'syncing':
      return { icon: 'spinning', text: 'جارٍ الإرسال' };
    case 'needs_attention':
      return { icon: 'warning', text: 'بانتظار إعادة الإرسال' };
    default:
      return { icon: 'offline', text: 'محفوظة على الجهاز' };
  }
}
