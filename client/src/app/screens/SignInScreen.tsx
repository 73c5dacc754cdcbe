import { Eye, EyeOff, MessageCircle, WifiOff } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import type { SavedAccount } from '../../core/store';
import { AppLogo } from '../../ui/AppLogo';
import { Button } from '../../ui/Button';
import { uiText } from '../../ui/texts';
import { ThemeToggle } from '../../ui/ThemeToggle';
import { useApp } from '../session/AppContext';
import { supportChatLink } from '../supportContact';
import { SavedAccounts } from './SavedAccounts';

const FAILED = 'تعذّر إتمام تسجيل الدخول حالياً، يرجى التحقق من الاتصال والمحاولة مجدداً.';

const FIELD =
  'min-h-12 w-full rounded-2xl border border-border-hairline bg-bg-canvas px-4 text-base text-ink-primary placeholder:text-ink-muted focus:border-brand focus:outline-2 focus:outline-brand/30';

export function SignInScreen() {
  const { isOnline, loginCustomer, notify, theme, toggleTheme } = useApp();
  const [identifier, setIdentifier] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const running = useRef(false);
  const passwordRef = useRef<HTMLInputElement>(null);
  const chatLink = supportChatLink();

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (running.current) return;
    const problem =
      identifier.trim() === ''
        ? 'يرجى إدخال رقم الهاتف أو اسم المستخدم.'
        : password === ''
          ? 'يرجى إدخال كلمة المرور.'
          : isOnline
            ? ''
            : 'يلزم توفر اتصال بالإنترنت لتسجيل الدخول.';
    if (problem !== '') {
      setError(problem);
      return;
    }
    running.current = true;
    setSubmitting(true);
    setError('');
    try {
      const result = await loginCustomer(identifier, password);
      if (!result.ok) setError(result.error || uiText.auth.invalidCreds);
    } catch {
      setError(FAILED);
    } finally {
      running.current = false;
      setSubmitting(false);
    }
  }

  function pick(account: SavedAccount) {
    setIdentifier(account.username);
    setError('');
    passwordRef.current?.focus();
  }

  function removed(account: SavedAccount) {
    if (account.username.trim().toLowerCase() === identifier.trim().toLowerCase()) {
      setIdentifier('');
      setPassword('');
    }
    notify(`تمت إزالة الاختصار المحفوظ لحساب «${account.fullName}»`, 'info');
  }

  return (
    <div className="flex min-h-dvh flex-col">
      <header className="zv-safe-top">
        <div className="flex justify-end px-4 py-3">
          <ThemeToggle theme={theme} onToggle={toggleTheme} />
        </div>
      </header>
      <main className="flex flex-1 flex-col items-center justify-center px-4 pb-6">
        <div className="w-full max-w-sm rounded-3xl border border-border-hairline bg-bg-surface p-6 shadow-sm">
          <div className="mb-5 flex flex-col items-center gap-3">
            <AppLogo size={44} />
            <div className="flex items-baseline gap-2" dir="ltr">
              <span className="text-xl font-extrabold">Zelvora</span>
              <span className="zv-num text-xs font-bold text-ink-muted">1.0</span>
            </div>
            <h1 className="text-lg font-extrabold">تسجيل الدخول</h1>
          </div>

          {isOnline ? null : (
            <p
              role="status"
              className="mb-4 flex items-center gap-2 rounded-2xl bg-warn-soft px-3 py-2 text-xs font-bold text-warn"
            >
              <WifiOff className="h-4 w-4 shrink-0" aria-hidden="true" />
              يلزم اتصال بالإنترنت لتسجيل الدخول
            </p>
          )}

          <div className="mb-4">
            <SavedAccounts identifier={identifier} onPick={pick} onRemoved={removed} />
          </div>

          <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
            <div className="flex flex-col gap-1.5">
              <label htmlFor="zv-user" className="text-sm font-bold">
                {uiText.auth.usernameLabel}
              </label>
              <input
                id="zv-user"
                name="username"
                value={identifier}
                onChange={(event) => {
                  setIdentifier(event.target.value);
                  setError('');
                }}
                placeholder={uiText.auth.usernamePlaceholder}
                autoComplete="username"
                autoCapitalize="off"
                autoCorrect="off"
                spellCheck={false}
                dir="auto"
                className={FIELD}
              />
            </div>
            <div className="flex flex-col gap-1.5">
              <label htmlFor="zv-pass" className="text-sm font-bold">
                {uiText.auth.passwordLabel}
              </label>
              <div className="relative">
                <input
                  ref={passwordRef}
                  id="zv-pass"
                  name="password"
                  type={showPassword ? 'text' : 'password'}
                  value={password}
                  onChange={(event) => {
                    setPassword(event.target.value);
                    setError('');
                  }}
                  placeholder={uiText.auth.passwordPlaceholder}
                  autoComplete="current-password"
                  autoCapitalize="off"
                  autoCorrect="off"
                  spellCheck={false}
                  dir="auto"
                  className={`${FIELD} px-12`}
                />
                <button
                  type="button"
                  onClick={() => setShowPassword((shown) => !shown)}
                  aria-label={showPassword ? 'إخفاء كلمة المرور' : 'إظهار كلمة المرور'}
                  className="absolute inset-y-0 end-0 inline-flex w-12 items-center justify-center rounded-2xl text-ink-muted hover:text-ink-primary"
                >
                  {showPassword ? (
                    <EyeOff className="h-5 w-5" aria-hidden="true" />
                  ) : (
                    <Eye className="h-5 w-5" aria-hidden="true" />
                  )}
                </button>
              </div>
            </div>

            {error === '' ? null : (
              <div
                role="alert"
                className="rounded-2xl bg-danger-soft px-4 py-3 text-sm font-bold text-danger"
              >
                {error}
              </div>
            )}

            <Button type="submit" size="lg" fullWidth aria-busy={submitting}>
              {submitting ? 'جاري التحقق...' : uiText.auth.loginBtn}
            </Button>
          </form>
        </div>
      </main>
      {chatLink === '' ? null : (
        <footer className="zv-safe-bottom flex justify-center px-4">
          <a
            href={chatLink}
            target="_blank"
            rel="noopener noreferrer"
            className="inline-flex min-h-11 items-center gap-2 rounded-xl px-3 text-xs font-bold text-ink-muted hover:text-brand-deep"
          >
            <MessageCircle className="h-4 w-4" aria-hidden="true" />
            الدعم الفني · واتساب
          </a>
        </footer>
      )}
    </div>
  );
}
