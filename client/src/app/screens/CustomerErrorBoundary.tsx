import { Component, type ErrorInfo, type ReactNode } from 'react';
import { AlertTriangle } from 'lucide-react';
import { Button } from '../../ui/Button';
import { CenteredCard } from './CenteredCard';
import { SignOutButton } from './SignOutButton';

interface State {
  failed: boolean;
}

/** Catches a failure inside a workspace; the local data stays untouched. */
export class CustomerErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[CustomerErrorBoundary]', error, info.componentStack);
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <CenteredCard>
        <AlertTriangle className="h-10 w-10 text-danger" aria-hidden="true" />
        <h1 className="text-xl font-extrabold">تعذّر عرض الشاشة الحالية</h1>
        <p className="text-sm leading-relaxed text-ink-muted">
          حدث خطأ غير متوقع أثناء تحميل الواجهة. كافة بياناتك المحلية محفوظة بأمان.
        </p>
        <Button fullWidth onClick={() => window.location.reload()}>
          إعادة التحميل
        </Button>
        <SignOutButton fullWidth />
      </CenteredCard>
    );
  }
}
