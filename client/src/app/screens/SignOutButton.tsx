import { LogOut } from 'lucide-react';
import { Button, type ButtonSize, type ButtonVariant } from '../../ui/Button';
import { useBusyAction } from '../../ui/useBusyAction';
import { useApp } from '../session/AppContext';

export function SignOutButton({
  variant = 'outline',
  size = 'md',
  fullWidth = false,
}: {
  variant?: ButtonVariant;
  size?: ButtonSize;
  fullWidth?: boolean;
}) {
  const { requestSafeLogout } = useApp();
  const { run, busy } = useBusyAction(requestSafeLogout, 0);
  return (
    <Button variant={variant} size={size} fullWidth={fullWidth} onClick={() => void run()} aria-busy={busy}>
      <LogOut className="h-4 w-4 rtl:-scale-x-100" aria-hidden="true" />
      {busy ? 'جاري تسجيل الخروج...' : 'تسجيل الخروج'}
    </Button>
  );
}
