import { Banknote, Home, Map, Users } from 'lucide-react';
import { DRIVER_TABS, NAVIGATION_LABEL, type DriverTabId } from './driverTabs';

const ICONS: Record<DriverTabId, typeof Home> = {
  home: Home,
  route: Map,
  customers: Users,
  cashbox: Banknote,
};

export function BottomTabs({
  current,
  onSelect,
}: {
  current: DriverTabId;
  onSelect: (tab: DriverTabId) => void;
}) {
  return (
    <nav
      aria-label={NAVIGATION_LABEL}
      className="zv-safe-bottom fixed inset-x-0 bottom-0 z-30 grid grid-cols-4 border-t border-border-hairline bg-bg-surface"
    >
      {DRIVER_TABS.map(({ id, label }) => {
        const Icon = ICONS[id];
        const selected = id === current;
        return (
          <button
            key={id}
            type="button"
            aria-current={selected ? 'page' : undefined}
            onClick={() => onSelect(id)}
            className={`flex min-h-16 flex-col items-center justify-center gap-1 text-xs font-bold ${
              selected ? 'text-brand-deep' : 'text-ink-muted'
            }`}
          >
            <Icon className="h-5 w-5" aria-hidden="true" />
            {label}
          </button>
        );
      })}
    </nav>
  );
}
