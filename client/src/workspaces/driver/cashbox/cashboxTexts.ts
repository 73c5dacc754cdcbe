// The sentences of the cash box tab and its dialogs.
import type { BadgeTone } from '../../../ui';
import type { SettlementStatus } from '../../../core/store';

export const cashboxText = {
  title: 'صندوق اليوم',
  netSyp: 'صافي الصندوق (ل.س)',
  netUsd: 'صافي الصندوق ($)',
  collected: 'تحصيل:',
  spent: 'مصاريف:',
  addExpense: 'مصروف',
  locked: 'مقفل بعد التسليم',
  closeDay: 'إغلاق اليوم وتسليم الصندوق',
  disputed: 'أعادت الإدارة التسوية لمراجعة المبلغ المسلّم',
  managerNote: 'ملاحظة الإدارة: ',
  overspent:
    'المصاريف تتجاوز التحصيل اليوم — سيتم تسجيل التسليم بقيمة 0 مع احتساب العجز لصالح المندوب تلقائياً.',
  handOverMatching: 'تسليم الصندوق المطابق',
  recordDifference: 'تسجيل فرق / ملاحظة',
  actualAmounts: 'المبالغ الفعلية المسلمة',
  backToMatching: 'العودة للتسليم المطابق',
  handedSyp: 'المسلَّم الفعلي (ل.س)',
  handedUsd: 'المسلَّم الفعلي ($)',
  amountsInvalid: 'يرجى إدخال أرقام صحيحة موجبة (أو 0).',
  recordedDifference: 'الفرق المسجّل:',
  differenceNote: 'سبب الفرق أو ملاحظة للمحاسب',
  confirmTyped: 'تأكيد وترحيل بالمبلغ المدخل',
  confirmTypedInvalid: 'يرجى إدخال أرقام صحيحة موجبة (أو 0) للمبالغ الفعلية المسلمة قبل التأكيد',
  submitFailed: 'تعذّر ترحيل إغلاق الصندوق حالياً — يرجى المحاولة مجدداً.',
  noActivity: 'لا توجد حركات مالية مسجلة اليوم لتسليم الصندوق.',
  handedPrefix: 'تم تسليم ',
  handedJoin: ' و ',
  sentNotVisible: 'تم إرسال تسوية صندوق اليوم بنجاح.',
  remainderTitle: 'مبالغ بعد التسليم',
  remainderText: 'تم تحصيل مبالغ بعد تسليم الصندوق — سلّم هذا الفرق بتسوية إضافية لليوم نفسه.',
  dayMovements: 'حركات اليوم',
  net: 'صافي:',
  voucherPrefix: 'سند قبض — ',
  expensePrefix: 'مصروف: ',
  noDayMovements: 'لا توجد فواتير أو سندات قبض أو مصاريف مسجلة اليوم بعد.',

  expenseTitle: 'تسجيل مصروف يومي',
  expenseSubtitle: 'يُخصم تلقائياً من صافي الصندوق المتوقع لليوم',
  expenseAmount: 'المبلغ',
  expenseDescription: 'البيان (مثال: تعبئة مازوت 20 لتر)',
  expenseSubmit: 'تأكيد تسجيل المصروف',
  expenseInvalid: 'يرجى إدخال مبلغ مصروف صحيح أكبر من صفر',
  expenseFailed: 'تعذّر تسجيل المصروف حالياً',
  fuelDefault: 'وقود السيارة',
  otherDefault: 'مصروف يومي',
} as const;

export const EXPENSE_CATEGORIES = [
  { id: 'fuel', label: 'وقود' },
  { id: 'maintenance', label: 'صيانة' },
  { id: 'food', label: 'طعام' },
  { id: 'other', label: 'أخرى' },
] as const;

export const SETTLEMENT_BADGES: Record<SettlementStatus, { label: string; tone: BadgeTone }> = {
  pending_manager: { label: 'بانتظار الاعتماد', tone: 'warn' },
  approved: { label: 'معتمد من المدير', tone: 'brand' },
  disputed: { label: 'مُعاد للمراجعة', tone: 'danger' },
  superseded: { label: 'مُستبدَلة', tone: 'neutral' },
};
