// The folded device section at the bottom of the cash box: printer, theme, map packs, support
// and sign-out.
import { Settings } from 'lucide-react';
import type { ReactNode } from 'react';
import { mapPacks } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { isNativeWrapper } from '../../../app/nativeWrapper';
import { SignOutButton } from '../../../app/screens/SignOutButton';
import { useApp } from '../../../app/session/AppContext';
import { SUPPORT_PHONE, supportChatLink } from '../../../app/supportContact';
import { Button } from '../../../ui/Button';

/** `open` unfolds it, for the header's settings sheet. */
export function DeviceSettings({ printer, open = false }: { printer?: ReactNode; open?: boolean }) {
  const { theme, toggleTheme, toggleOfflineMapPack } = useApp();
  const packs = useQuery(mapPacks) ?? [];
  const chat = supportChatLink();

  return (
    <details open={open} className="rounded-2xl border border-border-hairline bg-bg-surface">
      <summary className="flex min-h-12 cursor-pointer items-center gap-2 px-4 text-sm font-extrabold">
        <Settings className="h-4 w-4" aria-hidden="true" />
        إعدادات الجهاز والطابعة
      </summary>
      <div className="flex flex-col gap-4 border-t border-border-hairline p-4 text-sm">
        {printer}
        <section className="flex items-center justify-between gap-3">
          <span className="font-bold">{theme === 'dark' ? 'الوضع الليلي' : 'الوضع النهاري'}</span>
          <Button variant="secondary" size="sm" onClick={toggleTheme}>
            تبديل المظهر
          </Button>
        </section>
        <section className="flex flex-col gap-2" aria-label="حزم الخرائط">
          {packs.map((pack) => (
            <div key={pack.id} className="flex items-center gap-3 rounded-xl bg-bg-subtle p-3">
              <div className="min-w-0 flex-1">
                <p className="font-bold">{pack.name}</p>
                <p className="text-xs text-ink-muted">{pack.subtitle}</p>
              </div>
              {pack.comingSoon ? (
                <span className="text-xs font-bold text-ink-muted">قريباً</span>
              ) : pack.active ? (
                <span className="text-xs font-bold text-brand-deep">مفعّلة</span>
              ) : (
                <Button size="sm" variant="outline" onClick={() => void toggleOfflineMapPack(pack.id)}>
                  تفعيل
                </Button>
              )}
            </div>
          ))}
        </section>
        {isNativeWrapper() ? null : (
          // Stands in for the downloads and offline-preparation card until that card exists.
          <p className="rounded-xl bg-brand-soft p-3 text-xs font-bold text-brand-deep">
            جاهز للعمل دون إنترنت على هذا الجهاز
          </p>
        )}
        <footer className="text-center text-xs text-ink-muted">
          Zelvora v1.0
          {chat === '' ? null : (
            <>
              {' · '}
              <a href={chat} target="_blank" rel="noreferrer" className="font-bold text-brand-deep">
                الدعم الفني <span className="zv-num">{SUPPORT_PHONE}</span>
              </a>
            </>
          )}
        </footer>
        <SignOutButton variant="danger" fullWidth />
      </div>
    </details>
  );
}
