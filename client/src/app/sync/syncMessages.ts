// The sync's own texts.
export const syncMessages = {
  simulatedOfflineOn: 'تم تفعيل وضع الاختبار دون إنترنت — تُحفظ كل الحركات محلياً',
  simulatedOfflineOff: 'عاد الاتصال — جاري المزامنة التلقائية...',
  guardSynced: 'تمت مزامنة جميع الحركات المعلّقة وتسجيل الخروج بأمان',
  synced: (count: number) => `تمت مزامنة ${count} حركة معلّقة بنجاح`,
  needsReview: (count: number) => `توجد ${count} حركة تحتاج مراجعة`,
  discarded: 'تم استبعاد الحركة المعلّقة من طابور المزامنة',
  snapshotSaved: 'تم حفظ نسخة الطوارئ (JSON) على الجهاز بنجاح',
};
