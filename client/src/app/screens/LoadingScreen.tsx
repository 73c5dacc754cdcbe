import { AppLogo } from '../../ui/AppLogo';

export function LoadingScreen({ text = 'جاري تجهيز Zelvora...' }: { text?: string }) {
  return (
    <main className="flex min-h-dvh flex-col items-center justify-center gap-4 p-6" aria-busy="true">
      <AppLogo size={56} />
      <p className="text-sm font-bold text-ink-muted">{text}</p>
    </main>
  );
}
