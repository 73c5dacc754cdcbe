import { UserX } from 'lucide-react';
import { useApp } from '../session/AppContext';
import { CenteredCard } from './CenteredCard';
import { SignOutButton } from './SignOutButton';

export function DisabledAccountScreen() {
  const { effectiveUser, activeCompany } = useApp();
  return (
    <CenteredCard>
      <UserX className="h-10 w-10 text-danger" aria-hidden="true" />
      <h1 className="text-xl font-extrabold">تم إيقاف هذا الحساب</h1>
      <p className="text-sm font-bold text-ink-secondary">
        {effectiveUser?.fullName ?? ''} · {activeCompany?.name ?? ''}
      </p>
      <p className="text-sm leading-relaxed text-ink-muted">
        تم تعطيل صلاحية الدخول لهذا الحساب من قِبل الإدارة. تواصل مع مدير الشركة لإعادة التفعيل، وكافة فواتيرك
        السابقة محفوظة بأمان.
      </p>
      <SignOutButton fullWidth />
    </CenteredCard>
  );
}
