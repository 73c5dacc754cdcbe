import type { ReactNode } from 'react';

export function EmptyState({
  icon,
  title,
  description,
  action,
}: {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="flex flex-col items-center gap-3 rounded-3xl border border-border-hairline bg-bg-surface p-6 text-center">
      {icon === undefined ? null : (
        <div className="flex h-12 w-12 items-center justify-center rounded-2xl bg-brand-soft text-brand-deep">
          {icon}
        </div>
      )}
      <h3 className="text-base font-extrabold text-ink-primary">{title}</h3>
      {description === undefined ? null : <p className="text-sm text-ink-muted">{description}</p>}
      {action}
    </div>
  );
}
