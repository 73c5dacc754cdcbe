import { Button } from '../../ui/Button';
import { navigate } from '../routing/pathname';
import { CenteredCard } from './CenteredCard';

export function NotFoundScreen() {
  return (
    <CenteredCard>
      <h1 className="text-xl font-extrabold">الصفحة غير موجودة</h1>
      <p className="text-sm text-ink-muted">الرابط الذي تحاول فتحه غير متاح في تطبيق الزبائن.</p>
      <Button fullWidth onClick={() => navigate('/')}>
        العودة إلى Zelvora
      </Button>
    </CenteredCard>
  );
}
