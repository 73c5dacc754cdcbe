// Reads the support view that an administration portal may leave in this tab's session storage.
import type { SupportView } from '../../core/rules/supportView';
import { readKey, type KeyValueStore } from '../browserStorage';
import { SUPPORT_VIEW_KEY } from './storageKeys';

export function readSupportView(session: KeyValueStore | undefined): SupportView | null {
  const raw = readKey(session, SUPPORT_VIEW_KEY);
  if (raw === null) return null;
  try {
    const record = JSON.parse(raw) as Record<string, unknown> | null;
    if (record === null || typeof record !== 'object' || record.active !== true) return null;
    return {
      active: true,
      sessionId: typeof record.sessionId === 'string' ? record.sessionId : '',
      targetUserId: typeof record.targetUserId === 'string' ? record.targetUserId : '',
      readOnly: record.readOnly === true,
    };
  } catch {
    return null;
  }
}

export const READ_ONLY_MESSAGE = 'أنت في وضع المعاينة الآمن — فعّل التعديل من الشريط العلوي أولاً';
