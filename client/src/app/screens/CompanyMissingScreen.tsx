import { useEffect, useState } from 'react';
import { AppLogo } from '../../ui/AppLogo';
import { Button } from '../../ui/Button';
import { useBusyAction } from '../../ui/useBusyAction';
import { useApp } from '../session/AppContext';
import { CenteredCard } from './CenteredCard';
import { LoadingScreen } from './LoadingScreen';
import { SignOutButton } from './SignOutButton';

/** The company's record may still arrive with the first pull, so the screen waits a little first. */
export const COMPANY_WAIT_MS = 6_000;

export function CompanyMissingScreen() {
  const { isOnline, triggerSyncNow } = useApp();
  const [waited, setWaited] = useState(false);
  const retry = useBusyAction(() => triggerSyncNow(true), 0);

  useEffect(() => {
    const timer = setTimeout(() => setWaited(true), COMPANY_WAIT_MS);
    return () => clearTimeout(timer);
  }, []);

  if (!waited) return <LoadingScreen text="جاري تحميل بيانات الشركة..." />;
  return (
    <CenteredCard>
      <AppLogo size={48} />
      <h1 className="text-xl font-extrabold">تعذّر تحميل بيانات الشركة</h1>
      <p className="text-sm leading-relaxed text-ink-muted">
        {isOnline
          ? 'تحقق من الاتصال واضغط على إعادة المحاولة لتحديث بيانات الحساب.'
          : 'الجهاز غير متصل بالإنترنت حالياً وبيانات الشركة غير محفوظة على هذا الجهاز.'}
      </p>
      {isOnline ? (
        <Button fullWidth onClick={() => void retry.run()} aria-busy={retry.busy}>
          {retry.busy ? 'جاري التحديث...' : 'إعادة المحاولة'}
        </Button>
      ) : null}
      <SignOutButton fullWidth />
    </CenteredCard>
  );
}
