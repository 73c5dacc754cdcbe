// The sentence a dialog shows for a failed action: a known refusal in Arabic, a readable message
// as it is, and the dialog's own fallback for bare codes and unknown failures.
import { READ_ONLY_MESSAGE } from '../../../app/session/supportView';
import { READ_ONLY } from '../../../core/actions/writeContext';
import {
  ADD_SHOP_NOT_ALLOWED,
  COLLECTION_NOT_ALLOWED,
  RELOCATE_NOT_ALLOWED,
} from '../../../core/rules/permissions';

export const COLLECTION_DISABLED_TEXT = 'صلاحية تحصيل سندات القبض غير مفعّلة لهذا الحساب.';
export const ADD_SHOP_DISABLED_TEXT = 'صلاحية إضافة المحلات غير مفعّلة لهذا الحساب.';
export const RELOCATE_DISABLED_TEXT = 'صلاحية تعديل مواقع المحلات غير مفعّلة لهذا الحساب.';

const KNOWN: Record<string, string> = {
  [READ_ONLY]: READ_ONLY_MESSAGE,
  [COLLECTION_NOT_ALLOWED]: COLLECTION_DISABLED_TEXT,
  [ADD_SHOP_NOT_ALLOWED]: ADD_SHOP_DISABLED_TEXT,
  [RELOCATE_NOT_ALLOWED]: RELOCATE_DISABLED_TEXT,
};

const BARE_CODE = /^[A-Z0-9_]+$/;

export function errorText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : '';
  if (message === '') return fallback;
  return KNOWN[message] ?? (BARE_CODE.test(message) ? fallback : message);
}
