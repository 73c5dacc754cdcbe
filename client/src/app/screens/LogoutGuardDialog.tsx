import { AlertTriangle } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../../ui/Button';
import { haptic } from '../../ui/haptic';
import { Modal } from '../../ui/Modal';
import { NumericText } from '../../ui/NumberTexts';
import { uiText } from '../../ui/texts';
import { useBusyAction } from '../../ui/useBusyAction';
import { useApp } from '../session/AppContext';

const SAVED_NOTE = 'تم حفظ نسخة احتياطية آمنة على هذا الجهاز بنجاح.';

/** Opened by the safe sign-out while unsent changes remain on the device. */
export function LogoutGuardDialog() {
  const { logoutGuardState } = useApp();
  // Mounted per opening, so the saved-note starts hidden each time.
  return logoutGuardState.open ? <GuardPanel /> : null;
}

function GuardPanel() {
  const {
    logoutGuardState,
    isOnline,
    pendingOutboxCount,
    failedOutboxCount,
    triggerSyncNow,
    exportEmergencySnapshot,
    confirmForceLogout,
    cancelLogoutGuard,
  } = useApp();
  const [saved, setSaved] = useState(false);
  const syncNow = useBusyAction(async () => {
    haptic(12);
    await triggerSyncNow(true);
  }, 500);
  const backup = useBusyAction(async () => {
    haptic(14);
    await exportEmergencySnapshot();
    setSaved(true);
  }, 500);
  const force = useBusyAction(async () => {
    haptic([18, 35, 18]);
    await confirmForceLogout();
  }, 700);
  const busy = syncNow.busy || backup.busy || force.busy;
  const guardCount = Math.max(logoutGuardState.pendingCount, logoutGuardState.failedCount);
  const count = guardCount > 0 ? guardCount : Math.max(pendingOutboxCount, failedOutboxCount);

  return (
    <Modal
      title={uiText.safeLogout.title}
      subtitle={uiText.safeLogout.subtitle}
      onClose={cancelLogoutGuard}
      preventClose={busy}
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
        {isOnline ? (
          <Button fullWidth disabled={busy} onClick={() => void syncNow.run()}>
            {syncNow.busy ? 'جاري المزامنة الآن...' : uiText.safeLogout.syncNowBtn}
          </Button>
        ) : null}
        <Button
          variant={isOnline ? 'secondary' : 'primary'}
          fullWidth
          disabled={busy}
          onClick={() => void backup.run()}
        >
          {backup.busy ? 'جاري حفظ النسخة الاحتياطية...' : uiText.safeLogout.exportSnapshotBtn}
        </Button>
        {saved ? <p className="text-center text-xs font-bold text-brand-deep">{SAVED_NOTE}</p> : null}
        <Button variant="danger" fullWidth disabled={busy} onClick={() => void force.run()}>
          {force.busy ? 'جاري تسجيل الخروج...' : uiText.safeLogout.forceLogoutBtn}
        </Button>
        <Button variant="ghost" fullWidth disabled={busy} onClick={cancelLogoutGuard}>
          {uiText.safeLogout.stayBtn}
        </Button>
      </div>
    </Modal>
  );
}
