// The frame around the manager's screens: the side bar of wide screens, the header, the bottom
// bar and menu of narrow screens, and the offline banner.
import {
  Bell,
  Boxes,
  Car,
  ChevronsLeft,
  ChevronsRight,
  Home,
  Landmark,
  Menu,
  Moon,
  Search,
  Settings,
  Store,
  Sun,
  Truck,
  WifiOff,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode, RefObject } from 'react';
import { SignOutButton } from '../../../app/screens/SignOutButton';
import { SyncStatusIndicator } from '../../../app/sync/SyncStatusIndicator';
import { AppLogo, ThemeToggle } from '../../../ui';
import { uiText } from '../../../ui/texts';
import type { Theme } from '../../../ui/theme';
import { TextWithFigures } from '../shared/TextWithFigures';
import { unreadBadge } from './notificationTarget';
import {
  badgeOf,
  MAIN_WORKSPACES,
  shellTexts,
  WORKSPACE_LABELS,
  type MainWorkspace,
  type WorkspaceBadges,
} from './workspaces';
import type { WorkspaceId } from './navigation';

const ICONS: Record<MainWorkspace, LucideIcon> = {
  home: Home,
  field: Truck,
  customers: Store,
  finance: Landmark,
  catalog: Boxes,
};

function CountBadge({ count, className = '' }: { count: number; className?: string }) {
  if (count <= 0) return null;
  return (
    <span
      className={`inline-flex min-w-5 items-center justify-center rounded-full bg-danger-fill px-1.5 text-[10px] leading-5 font-extrabold text-on-danger ${className}`}
    >
      <span className="zv-num" dir="ltr">
        {unreadBadge(count)}
      </span>
    </span>
  );
}

export interface WhoIsSignedIn {
  name: string;
  companyName: string;
}

export function SideBar({
  current,
  badges,
  collapsed,
  who,
  onSelect,
  onToggleCollapsed,
  onDrivingMode,
  onSettings,
}: {
  current: WorkspaceId;
  badges: WorkspaceBadges;
  collapsed: boolean;
  who: WhoIsSignedIn;
  onSelect: (workspace: MainWorkspace) => void;
  onToggleCollapsed: () => void;
  onDrivingMode: () => void;
  onSettings: () => void;
}) {
  const item = (selected: boolean) =>
    `relative flex min-h-11 w-full items-center gap-3 rounded-xl px-3 text-sm font-bold transition-colors ${
      selected ? 'bg-brand-soft text-brand-deep' : 'text-ink-secondary hover:bg-bg-subtle'
    } ${collapsed ? 'justify-center px-0' : ''}`;
  return (
    <aside
      className={`zv-safe-top sticky top-0 flex h-dvh shrink-0 flex-col gap-4 border-e border-border-hairline bg-bg-surface p-3 transition-[width] ${
        collapsed ? 'w-20' : 'w-64'
      }`}
    >
      <div className={`flex items-center gap-2 ${collapsed ? 'flex-col' : ''}`}>
        <AppLogo size={40} />
        {collapsed ? null : (
          <div className="min-w-0 flex-1">
            <p className="text-base font-extrabold">{uiText.brand.name}</p>
            <p className="text-[11px] text-ink-muted">
              <TextWithFigures text={uiText.brand.versionBadge} />
            </p>
          </div>
        )}
        <button
          type="button"
          onClick={onToggleCollapsed}
          aria-label={collapsed ? shellTexts.expand : shellTexts.collapse}
          title={collapsed ? shellTexts.expand : shellTexts.collapse}
          className="inline-flex h-11 w-11 items-center justify-center rounded-xl text-ink-muted hover:bg-bg-subtle"
        >
          {collapsed ? (
            <ChevronsLeft className="h-5 w-5 rtl:-scale-x-100" aria-hidden="true" />
          ) : (
            <ChevronsRight className="h-5 w-5 rtl:-scale-x-100" aria-hidden="true" />
          )}
        </button>
      </div>
      <nav aria-label={shellTexts.navigation} className="flex flex-col gap-1">
        {MAIN_WORKSPACES.map((workspace) => {
          const Icon = ICONS[workspace];
          const selected = current === workspace;
          const count = badgeOf(workspace, badges);
          return (
            <button
              key={workspace}
              type="button"
              aria-current={selected ? 'page' : undefined}
              aria-label={collapsed ? WORKSPACE_LABELS[workspace] : undefined}
              title={collapsed ? WORKSPACE_LABELS[workspace] : undefined}
              onClick={() => onSelect(workspace)}
              className={item(selected)}
            >
              <Icon className="h-5 w-5 shrink-0" aria-hidden="true" />
              {collapsed ? null : <span className="flex-1 text-start">{WORKSPACE_LABELS[workspace]}</span>}
              <CountBadge count={count} className={collapsed ? 'absolute -top-0.5 end-2' : ''} />
            </button>
          );
        })}
      </nav>
      <button
        type="button"
        onClick={onDrivingMode}
        aria-label={collapsed ? shellTexts.drivingMode : undefined}
        title={collapsed ? shellTexts.drivingMode : undefined}
        className={`flex min-h-11 items-center gap-3 rounded-xl bg-obsidian px-3 text-sm font-bold text-white ${
          collapsed ? 'justify-center px-0' : ''
        }`}
      >
        <Car className="h-5 w-5 shrink-0" aria-hidden="true" />
        {collapsed ? null : shellTexts.drivingMode}
      </button>
      <div className="mt-auto flex flex-col gap-2">
        {collapsed ? null : (
          <button
            type="button"
            onClick={onSettings}
            className="flex min-h-11 flex-col items-start rounded-xl px-3 py-2 text-start hover:bg-bg-subtle"
          >
            <span className="w-full truncate text-sm font-extrabold">{who.name}</span>
            <span className="w-full truncate text-xs text-ink-muted">{who.companyName}</span>
          </button>
        )}
        {collapsed ? null : <SignOutButton size="sm" fullWidth />}
      </div>
    </aside>
  );
}

export function BottomBar({
  current,
  badges,
  onSelect,
}: {
  current: WorkspaceId;
  badges: WorkspaceBadges;
  onSelect: (workspace: MainWorkspace) => void;
}) {
  return (
    <nav
      aria-label={shellTexts.navigation}
      className="zv-safe-bottom fixed inset-x-0 bottom-0 z-30 grid grid-cols-5 border-t border-border-hairline bg-bg-surface"
    >
      {MAIN_WORKSPACES.map((workspace) => {
        const Icon = ICONS[workspace];
        const selected = current === workspace;
        return (
          <button
            key={workspace}
            type="button"
            aria-current={selected ? 'page' : undefined}
            onClick={() => onSelect(workspace)}
            className={`relative flex min-h-16 flex-col items-center justify-center gap-1 text-xs font-bold ${
              selected ? 'text-brand-deep' : 'text-ink-muted'
            }`}
          >
            <Icon className="h-5 w-5" aria-hidden="true" />
            {WORKSPACE_LABELS[workspace]}
            <CountBadge count={badgeOf(workspace, badges)} className="absolute top-1.5 end-[22%]" />
          </button>
        );
      })}
    </nav>
  );
}

export function HeaderBar({
  wide,
  title,
  unread,
  theme,
  bellRef,
  menuButtonRef,
  notificationsOpen,
  menuOpen,
  onSearch,
  onBell,
  onSettings,
  onToggleTheme,
  onMenu,
  popover,
}: {
  wide: boolean;
  title: string;
  unread: number;
  theme: Theme;
  bellRef: RefObject<HTMLButtonElement | null>;
  menuButtonRef: RefObject<HTMLButtonElement | null>;
  notificationsOpen: boolean;
  menuOpen: boolean;
  onSearch: () => void;
  onBell: () => void;
  onSettings: () => void;
  onToggleTheme: () => void;
  onMenu: () => void;
  /** The open notifications panel or menu, placed below the header. */
  popover: ReactNode;
}) {
  const iconButton =
    'relative inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border border-border-hairline bg-bg-surface text-ink-secondary hover:bg-bg-subtle';
  return (
    <header className="zv-safe-top sticky top-0 z-30 border-b border-border-hairline bg-bg-surface/95 backdrop-blur">
      <div className="relative flex items-center gap-1.5 px-3 py-2 lg:gap-2 lg:px-5">
        {wide ? null : <AppLogo size={32} />}
        {wide ? (
          <button
            type="button"
            onClick={onSearch}
            className="flex min-h-11 max-w-xl flex-1 items-center gap-2 rounded-2xl border border-border-hairline bg-bg-subtle px-3 text-sm text-ink-muted hover:border-border-strong"
          >
            <Search className="h-4 w-4 shrink-0" aria-hidden="true" />
            <span className="flex-1 truncate text-start">{shellTexts.searchButton}</span>
            <kbd
              className="zv-num rounded-md border border-border-hairline bg-bg-surface px-1.5 text-[11px]"
              dir="ltr"
            >
              Ctrl+K
            </kbd>
          </button>
        ) : (
          <p className="min-w-0 flex-1 truncate text-sm font-extrabold">{title}</p>
        )}
        {wide ? <div className="flex-1" /> : null}
        {wide ? null : (
          <button
            type="button"
            onClick={onSearch}
            aria-label={shellTexts.searchButton}
            className={iconButton}
          >
            <Search className="h-5 w-5" aria-hidden="true" />
          </button>
        )}
        <SyncStatusIndicator compact />
        <button
          ref={bellRef}
          type="button"
          onClick={onBell}
          aria-expanded={notificationsOpen}
          aria-label={`${shellTexts.notifications} (${unread})`}
          className={iconButton}
        >
          <Bell className="h-5 w-5" aria-hidden="true" />
          {unread > 0 ? (
            <span className="absolute -top-1 -end-1">
              <CountBadge count={unread} />
            </span>
          ) : null}
        </button>
        {wide ? (
          <>
            <button
              type="button"
              onClick={onSettings}
              aria-label={shellTexts.settings}
              title={shellTexts.settings}
              className={iconButton}
            >
              <Settings className="h-5 w-5" aria-hidden="true" />
            </button>
            <ThemeToggle theme={theme} onToggle={onToggleTheme} />
          </>
        ) : (
          <button
            ref={menuButtonRef}
            type="button"
            onClick={onMenu}
            aria-expanded={menuOpen}
            aria-label={shellTexts.menu}
            className={iconButton}
          >
            <Menu className="h-5 w-5" aria-hidden="true" />
          </button>
        )}
        {popover}
      </div>
    </header>
  );
}

export function NarrowMenu({
  who,
  theme,
  menuRef,
  onDrivingMode,
  onSettings,
  onToggleTheme,
}: {
  who: WhoIsSignedIn;
  theme: Theme;
  menuRef: RefObject<HTMLDivElement | null>;
  onDrivingMode: () => void;
  onSettings: () => void;
  onToggleTheme: () => void;
}) {
  const row = 'flex min-h-12 w-full items-center gap-3 rounded-xl px-3 text-sm font-bold hover:bg-bg-subtle';
  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label={shellTexts.menu}
      className="absolute inset-x-2 top-full z-40 mt-2 flex flex-col gap-1 rounded-3xl border border-border-hairline bg-bg-elevated p-3 shadow-2xl"
    >
      <div className="px-3 pb-2">
        <p className="truncate text-sm font-extrabold">{who.name}</p>
        <p className="truncate text-xs text-ink-muted">{who.companyName}</p>
      </div>
      <button type="button" role="menuitem" onClick={onDrivingMode} className={row}>
        <Car className="h-5 w-5" aria-hidden="true" />
        {shellTexts.drivingMode}
      </button>
      <button type="button" role="menuitem" onClick={onSettings} className={row}>
        <Settings className="h-5 w-5" aria-hidden="true" />
        {shellTexts.settingsMenu}
      </button>
      <button type="button" role="menuitem" onClick={onToggleTheme} className={row}>
        {theme === 'dark' ? (
          <Sun className="h-5 w-5" aria-hidden="true" />
        ) : (
          <Moon className="h-5 w-5" aria-hidden="true" />
        )}
        {theme === 'dark' ? shellTexts.lightMode : shellTexts.darkMode}
      </button>
      <SignOutButton size="md" fullWidth variant="outline" />
    </div>
  );
}

export function OfflineBanner() {
  return (
    <div role="status" className="flex items-center gap-2 bg-warn-soft px-4 py-2 text-xs font-bold text-warn">
      <WifiOff className="h-4 w-4 shrink-0" aria-hidden="true" />
      {shellTexts.offline}
    </div>
  );
}

export function SubTabs<T extends string>({
  label,
  tabs,
  current,
  badges = {},
  onSelect,
}: {
  label: string;
  tabs: Record<T, string>;
  current: T;
  badges?: Partial<Record<T, number>>;
  onSelect: (tab: T) => void;
}) {
  return (
    <div
      role="tablist"
      aria-label={label}
      className="flex gap-1 overflow-x-auto rounded-2xl bg-bg-subtle p-1"
    >
      {(Object.keys(tabs) as T[]).map((tab) => (
        <button
          key={tab}
          type="button"
          role="tab"
          aria-selected={current === tab}
          onClick={() => onSelect(tab)}
          className={`flex min-h-11 shrink-0 items-center gap-2 rounded-xl px-4 text-sm font-bold whitespace-nowrap ${
            current === tab ? 'bg-bg-surface text-brand-deep shadow-sm' : 'text-ink-muted'
          }`}
        >
          {tabs[tab]}
          <CountBadge count={badges[tab] ?? 0} />
        </button>
      ))}
    </div>
  );
}
