// The sentences of the manager's online operations. The backend answers refusals as codes;
// each known code reads as one sentence here, and nothing else reaches the manager untranslated.
import { READ_ONLY_MESSAGE } from './supportView';

export const managerOperationTexts = {
  amendReasonShort: 'يرجى كتابة سبب واضح لتعديل الفاتورة',
  amendAmountInvalid: 'يرجى إدخال مبلغ دفع صالح',
  amendOffline: 'يتطلب تعديل الفاتورة اتصالاً بالإنترنت لتوثيق التعديل',
  amendFailed: 'تعذر حفظ تعديل الفاتورة',
  amended: 'تم تعديل الفاتورة وتوثيق التعديل في سجل التدقيق',
  voidReasonShort: 'يرجى كتابة سبب واضح لإلغاء الفاتورة (3 أحرف على الأقل)',
  voidOffline: 'يتطلب إلغاء الفاتورة اتصالاً بالإنترنت لتحديث سجل التدقيق',
  voidFailed: 'تعذر إلغاء الفاتورة',
  voided: 'تم إلغاء الفاتورة وعكس أثرها على رصيد الزبون والمخزون مع توثيق السبب',
  driverReadOnly: 'وضع معاينة فقط',
  driverNoCompany: 'لا توجد شركة نشطة',
  driverOffline: 'يتطلب إنشاء حساب مندوب جديد اتصالاً بالإنترنت.',
  driverFailed: 'تعذر إنشاء حساب المندوب.',
  driverCreated: (name: string) => `تم إنشاء حساب المندوب «${name}» وهو جاهز للدخول فوراً`,
} as const;

const SESSION_ENDED = 'انتهت جلسة الدخول الحالية، يرجى إعادة تسجيل الدخول.';

const CORRECTION_REFUSALS: Readonly<Record<string, string>> = {
  FORBIDDEN: 'تعديل الفواتير وإلغاؤها من صلاحيات مدير الشركة فقط.',
  INVOICE_ALREADY_VOIDED: 'هذه الفاتورة ملغاة مسبقاً — لا يمكن تعديلها أو إلغاؤها مرة أخرى.',
  INVOICE_NOT_FOUND: 'لم يُعثر على الفاتورة على الخادم — انتظر اكتمال مزامنتها ثم أعد المحاولة.',
  CORRECTION_REASON_REQUIRED: 'يرجى كتابة سبب واضح (3 أحرف على الأقل).',
  INVALID_PAID_AMOUNT: 'يرجى إدخال مبلغ دفع صالح',
  READ_ONLY_IMPERSONATION: READ_ONLY_MESSAGE,
  UNAUTHORIZED: SESSION_ENDED,
  INVALID_TOKEN: SESSION_ENDED,
  JWT_EXPIRED: SESSION_ENDED,
};

/** The sentence for a refused correction; unknown codes read as the operation's own failure. */
export function correctionRefusalText(code: string, fallback: string): string {
  return CORRECTION_REFUSALS[code] ?? fallback;
}
