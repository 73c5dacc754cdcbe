import { AlertTriangle } from 'lucide-react';
import { Button } from '../../ui/Button';
import { haptic } from '../../ui/haptic';
import { Modal } from '../../ui/Modal';
import { NumericText } from '../../ui/NumberTexts';
import { uiText } from '../../ui/texts';
import { useBusyAction } from '../../ui/useBusyAction';
import { useApp } from '../session/AppContext';

/** Opened by the safe sign-out while unsent changes remain on the device. */
export function LogoutGuardDialog() {
  const { logoutGuardState, isOnline, confirmForceLogout, cancelLogoutGuard } = useApp();
  const force = useBusyAction(async () => {
    haptic([18, 35, 18]);
    await confirmForceLogout();
  }, 700);
  if (!logoutGuardState.open) return null;
  const count = Math.max(logoutGuardState.pendingCount, logoutGuardState.failedCount);
  return (
    <Modal
      title={uiText.safeLogout.title}
      subtitle={uiText.safeLogout.subtitle}
      onClose={cancelLogoutGuard}
      preventClose={force.busy}
    >
      <div className="flex flex-col gap-3">
        <div className="flex gap-3 rounded-2xl bg-warn-soft p-4 text-sm text-ink-primary">
          <AlertTriangle className="h-5 w-5 shrink-0 text-warn" aria-hidden="true" />
          <div className="flex flex-col gap-2">
            <p className="font-extrabold">
              توجد <NumericText value={count} /> حركة / فاتورة محفوظة على هذا الجهاز لم تُرسل بعد
            </p>
            <p className="text-xs leading-relaxed text-ink-secondary">
              تسجيل الخروج قبل المزامنة أو حفظ النسخة الاحتياطية قد يُبقي هذه الحركات معلّقة على الجهاز. ننصح
              بالمزامنة الآن أو حفظ نسخة احتياطية آمنة أولاً.
            </p>
            {isOnline ? null : (
              <p className="text-xs font-bold text-warn">
                الجهاز غير متصل بالإنترنت حالياً — احفظ نسخة احتياطية آمنة على الجهاز قبل الخروج.
              </p>
            )}
          </div>
        </div>
        <Button variant="danger" fullWidth disabled={force.busy} onClick={() => void force.run()}>
          {force.busy ? 'جاري تسجيل الخروج...' : uiText.safeLogout.forceLogoutBtn}
        </Button>
        <Button variant="ghost" fullWidth disabled={force.busy} onClick={cancelLogoutGuard}>
          {uiText.safeLogout.stayBtn}
        </Button>
      </div>
    </Modal>
  );
}
