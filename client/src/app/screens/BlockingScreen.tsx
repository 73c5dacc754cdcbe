import { ShieldAlert } from 'lucide-react';
import { Button } from '../../ui/Button';
import { useBusyAction } from '../../ui/useBusyAction';
import { useApp } from '../session/AppContext';
import { CenteredCard } from './CenteredCard';
import { SignOutButton } from './SignOutButton';

export function BlockingScreen() {
  const { activeCompany, blockedReason, isOnline, triggerSyncNow } = useApp();
  const recheck = useBusyAction(() => triggerSyncNow(true), 0);
  const label = !isOnline
    ? 'أعد الاتصال بالإنترنت للتحقق'
    : recheck.busy
      ? 'جاري التحقق من الحساب...'
      : 'إعادة التحقق من الاتصال';
  return (
    <CenteredCard>
      <ShieldAlert className="h-10 w-10 text-warn" aria-hidden="true" />
      <h1 className="text-xl font-extrabold">الحساب متوقف مؤقتاً</h1>
      <p className="text-sm font-bold text-ink-secondary">{activeCompany?.name ?? ''}</p>
      <p className="text-sm leading-relaxed text-ink-muted">{blockedReason}</p>
      <Button fullWidth disabled={!isOnline} onClick={() => void recheck.run()} aria-busy={recheck.busy}>
        {label}
      </Button>
      <SignOutButton fullWidth />
    </CenteredCard>
  );
}
