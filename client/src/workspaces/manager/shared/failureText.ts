// The sentence a manager's dialog shows for a refused local write.
import { READ_ONLY_MESSAGE } from '../../../app/session/supportView';

const SESSION_ENDED = 'انتهت جلسة الدخول الحالية، يرجى إعادة تسجيل الدخول.';

export function failureText(error: unknown, fallback: string): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (text === '') return fallback;
  if (text.includes('READ_ONLY')) return `${READ_ONLY_MESSAGE}.`;
  if (text.includes('NO_SESSION') || text.includes('NO_ACTIVE_SESSION') || text.includes('MANAGER_ONLY')) {
    return SESSION_ENDED;
  }
  if (text.includes('CUSTOMER_NOT_FOUND')) return 'تعذّر العثور على سجل الزبون المحدد.';
  if (text.includes('INVALID_AMOUNT') || text.includes('INVALID_RATE'))
    return 'يرجى إدخال قيمة صالحة أكبر من صفر.';
  // Local database failures carry English texts of the browser: the dialog's own sentence instead.
  return fallback;
}
