// The manager's workspace: the data set every screen reads, one navigation, the keyboard command
// bar, the notifications, the offline banner and the back rules, around the screen of the moment.
import { useCallback, useEffect, useRef, useState } from 'react';
import { readKey, windowStorage, writeKey } from '../../app/browserStorage';
import { useApp } from '../../app/session/AppContext';
import type { AppNotification, Company, User } from '../../core/store';
import { openLayerCount } from '../../ui/modalLayer';
import { RateText } from '../../ui';
import { CatalogWorkspace } from './catalog/CatalogWorkspace';
import type { WorkspaceDataSet } from './data/dataSet';
import { useWorkspaceData } from './data/useWorkspaceData';
import { DriversView } from './drivers/DriversView';
import { HomeWorkspace } from './home/HomeWorkspace';
import { InvoiceLog } from './invoices/InvoiceLog';
import { PendingSection } from './placeholder/PendingSection';
import { ExchangeRateDialog } from './rate/ExchangeRateDialog';
import { useWideScreen } from './shared/useWideScreen';
import { CommandBar } from './shell/CommandBar';
import type { CommandItem } from './shell/commandItems';
import { backAction, isCommandBarToggle, opensOnSlash } from './shell/keyRules';
import {
  INITIAL_NAV,
  navigate as navigateState,
  seenOnMount,
  type NavOptions,
  type NavState,
  type NavTarget,
} from './shell/navigation';
import { notificationTarget } from './shell/notificationTarget';
import { NotificationsPanel, useDismissable } from './shell/NotificationsPanel';
import { BottomBar, HeaderBar, NarrowMenu, OfflineBanner, SideBar, SubTabs } from './shell/ShellFrame';
import { useManagerHistory } from './shell/useManagerHistory';
import {
  FIELD_TAB_LABELS,
  FINANCE_TAB_LABELS,
  fxConfirmedKey,
  SIDEBAR_COLLAPSED_KEY,
  WORKSPACE_LABELS,
  workspaceBadges,
} from './shell/workspaces';

export const MANAGER_WORKSPACE_TITLE = 'لوحة إدارة الشركة';
const RESIZE_AFTER_MS = 220;

const present = (...elements: (HTMLElement | null)[]): HTMLElement[] =>
  elements.filter((element): element is HTMLElement => element !== null);

/** The manager's workspace, loaded on demand. */
export default function ManagerShell() {
  const { activeCompany, effectiveUser } = useApp();
  if (!activeCompany || !effectiveUser) return null;
  return <ManagerWorkspace company={activeCompany} user={effectiveUser} />;
}

function ManagerWorkspace({ company, user }: { company: Company; user: User }) {
  const app = useApp();
  const storage = windowStorage('localStorage');
  const data = useWorkspaceData(company.id, user.id);
  const wide = useWideScreen();
  const [nav, setNav] = useState<NavState>(INITIAL_NAV);
  const [commandOpen, setCommandOpen] = useState(false);
  const [notificationsOpen, setNotificationsOpen] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [rateOpen, setRateOpen] = useState(false);
  const [rateConfirmations, setRateConfirmations] = useState(0);
  const [collapsed, setCollapsed] = useState(() => readKey(storage, SIDEBAR_COLLAPSED_KEY) === '1');
  const bellRef = useRef<HTMLButtonElement>(null);
  const menuButtonRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  const navigate = useCallback((target: NavTarget, options?: NavOptions | string) => {
    setNav((state) => navigateState(state, target, options));
    setNotificationsOpen(false);
    setMenuOpen(false);
  }, []);

  const toggleCollapsed = useCallback(() => {
    setCollapsed((value) => {
      writeKey(storage, SIDEBAR_COLLAPSED_KEY, value ? '0' : '1');
      return !value;
    });
    // Maps measure their box again once the side bar has its new width.
    setTimeout(() => window.dispatchEvent(new Event('resize')), RESIZE_AFTER_MS);
  }, [storage]);

  // Ctrl/Cmd+K anywhere; "/" outside typing and with nothing else open.
  const keyState = useRef({ commandOpen, rateOpen });
  useEffect(() => {
    keyState.current = { commandOpen, rateOpen };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isCommandBarToggle(event)) {
        event.preventDefault();
        setCommandOpen((open) => !open);
        return;
      }
      const { commandOpen: barOpen, rateOpen: rateDialogOpen } = keyState.current;
      if (opensOnSlash(event, { modalOpen: openLayerCount() > 0, commandBarOpen: barOpen, rateDialogOpen })) {
        event.preventDefault();
        setCommandOpen(true);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  useDismissable(
    notificationsOpen,
    () => setNotificationsOpen(false),
    () => present(panelRef.current, bellRef.current),
  );
  useDismissable(
    menuOpen,
    () => setMenuOpen(false),
    () => present(menuRef.current, menuButtonRef.current),
  );

  // A new place starts at its top, not at the scroll position of the previous one.
  useEffect(() => {
    // Chromium's scrollTo answers a promise: the effect must not hand it back as its clean-up.
    void document.scrollingElement?.scrollTo?.({ top: 0 });
  }, [nav.workspace, nav.fieldTab, nav.financeTab]);

  const atHome = nav.workspace === 'home';
  const onBack = useCallback(() => {
    const action = backAction(
      { commandBar: commandOpen, notifications: notificationsOpen, menu: menuOpen, rateDialog: rateOpen },
      atHome,
    );
    if (action === 'commandBar') setCommandOpen(false);
    else if (action === 'notifications') setNotificationsOpen(false);
    else if (action === 'menu') setMenuOpen(false);
    else if (action === 'rateDialog') setRateOpen(false);
    else if (action === 'home') navigate('home');
    return action !== null;
  }, [atHome, commandOpen, menuOpen, navigate, notificationsOpen, rateOpen]);
  useManagerHistory(
    !atHome || commandOpen || notificationsOpen || menuOpen || rateOpen,
    nav.workspace,
    onBack,
  );

  const runCommand = useCallback(
    (item: CommandItem) => {
      const { action } = item;
      if (action.kind === 'navigate') navigate(action.target, action.options);
      else if (action.kind === 'rate') setRateOpen(true);
      else app.toggleManagerDrivingMode();
    },
    [app, navigate],
  );

  const openNotification = useCallback(
    (notification: AppNotification) => {
      void app.markNotificationRead(notification.id);
      setNotificationsOpen(false);
      const ids = new Set(data?.invoices.map((invoice) => invoice.id));
      const target = notificationTarget(notification, (id) => ids.has(id));
      if (target) navigate(target.target, target.options);
    },
    [app, data, navigate],
  );

  const onRateConfirmed = useCallback(() => {
    writeKey(storage, fxConfirmedKey(company.id), '1');
    setRateConfirmations((count) => count + 1);
  }, [company.id, storage]);

  const badges = workspaceBadges(data);
  const unread = data?.notifications.filter((item) => !item.isRead).length ?? 0;
  const who = { name: user.fullName || company.managerName, companyName: company.name };
  const title =
    nav.workspace === 'settings' ? 'الإعدادات والنسخ الاحتياطي' : (WORKSPACE_LABELS[nav.workspace] ?? '');

  const popover = notificationsOpen ? (
    <NotificationsPanel
      notifications={data?.notifications ?? []}
      onOpen={openNotification}
      onReadAll={() => void app.markAllNotificationsRead()}
      panelRef={panelRef}
      wide={wide}
    />
  ) : menuOpen ? (
    <NarrowMenu
      who={who}
      theme={app.theme}
      menuRef={menuRef}
      onDrivingMode={() => {
        setMenuOpen(false);
        app.toggleManagerDrivingMode();
      }}
      onSettings={() => navigate('settings')}
      onToggleTheme={app.toggleTheme}
    />
  ) : null;

  return (
    <div className="flex min-h-dvh bg-bg-canvas text-ink-primary">
      <h1 className="sr-only">{MANAGER_WORKSPACE_TITLE}</h1>
      {wide ? (
        <SideBar
          current={nav.workspace}
          badges={badges}
          collapsed={collapsed}
          who={who}
          onSelect={(workspace) => navigate(workspace)}
          onToggleCollapsed={toggleCollapsed}
          onDrivingMode={app.toggleManagerDrivingMode}
          onSettings={() => navigate('settings')}
        />
      ) : null}
      <div className="flex min-w-0 flex-1 flex-col">
        <HeaderBar
          wide={wide}
          title={title}
          unread={unread}
          theme={app.theme}
          bellRef={bellRef}
          menuButtonRef={menuButtonRef}
          notificationsOpen={notificationsOpen}
          menuOpen={menuOpen}
          onSearch={() => setCommandOpen(true)}
          onBell={() => {
            setMenuOpen(false);
            setNotificationsOpen((open) => !open);
          }}
          onSettings={() => navigate('settings')}
          onToggleTheme={app.toggleTheme}
          onMenu={() => {
            setNotificationsOpen(false);
            setMenuOpen((open) => !open);
          }}
          popover={popover}
        />
        {app.isOnline ? null : <OfflineBanner />}
        <main className={`flex flex-1 flex-col gap-4 p-3 lg:p-6 ${wide ? '' : 'pb-24'}`}>
          {data ? (
            <WorkspaceScreen
              nav={nav}
              data={data}
              company={company}
              wide={wide}
              rateConfirmations={rateConfirmations}
              navigate={navigate}
              openRate={() => setRateOpen(true)}
            />
          ) : (
            <p role="status" className="py-10 text-center text-sm text-ink-muted">
              جاري تحميل بيانات الشركة...
            </p>
          )}
        </main>
      </div>
      {wide ? null : (
        <BottomBar current={nav.workspace} badges={badges} onSelect={(workspace) => navigate(workspace)} />
      )}
      {commandOpen && data ? (
        <CommandBar data={data} company={company} onRun={runCommand} onClose={() => setCommandOpen(false)} />
      ) : null}
      {rateOpen && data ? (
        <ExchangeRateDialog
          company={company}
          products={data.products}
          onClose={() => setRateOpen(false)}
          onConfirmed={onRateConfirmed}
        />
      ) : null}
    </div>
  );
}

interface ScreenProps {
  nav: NavState;
  data: WorkspaceDataSet;
  company: Company;
  wide: boolean;
  rateConfirmations: number;
  navigate: (target: NavTarget, options?: NavOptions | string) => void;
  openRate: () => void;
}

function WorkspaceScreen({ nav, data, company, wide, rateConfirmations, navigate, openRate }: ScreenProps) {
  switch (nav.workspace) {
    case 'home':
      return (
        <HomeWorkspace
          data={data}
          company={company}
          navigate={navigate}
          openRate={openRate}
          rateConfirmations={rateConfirmations}
        />
      );
    case 'field':
      return (
        <>
          <SubTabs
            label="أقسام الميدان"
            tabs={FIELD_TAB_LABELS}
            current={nav.fieldTab}
            badges={{ planning: workspaceBadges(data).pendingRequests }}
            onSelect={(tab) => navigate(tab)}
          />
          {nav.fieldTab === 'drivers' ? (
            <DriversView
              data={data}
              company={company}
              openCreateSeq={nav.openCreateDriverSeq}
              seenCreateSeq={seenOnMount(nav, 'createDriver', nav.openCreateDriverSeq)}
            />
          ) : (
            <PendingSection title={FIELD_TAB_LABELS[nav.fieldTab]} />
          )}
        </>
      );
    case 'finance':
      return (
        <>
          <div className="flex flex-wrap items-center gap-2">
            <div className="w-full min-w-0 sm:w-auto sm:flex-1">
              <SubTabs
                label="أقسام المالية"
                tabs={FINANCE_TAB_LABELS}
                current={nav.financeTab}
                badges={{ accounting: workspaceBadges(data).pendingSettlements }}
                onSelect={(tab) => navigate(tab)}
              />
            </div>
            <button
              type="button"
              onClick={openRate}
              className="inline-flex min-h-11 items-center gap-1 rounded-xl border border-border-hairline bg-bg-surface px-3 text-xs font-bold"
            >
              سعر الصرف: <RateText sypPerUsd={company.activeExchangeRate} />
            </button>
          </div>
          {nav.financeTab === 'invoices' ? (
            <InvoiceLog
              data={data}
              company={company}
              wide={wide}
              inspect={nav.invoice}
              initialQuickFilter={nav.invoiceQuickFilter}
              initialSearch={nav.searchQuery}
              visit={nav.visit}
              seenInspectSeq={nav.invoice ? seenOnMount(nav, 'invoice', nav.invoice.seq) : 0}
            />
          ) : (
            <PendingSection title={FINANCE_TAB_LABELS.accounting} />
          )}
        </>
      );
    case 'catalog':
      return (
        <CatalogWorkspace
          data={data}
          company={company}
          initialSearch={nav.searchQuery}
          visit={nav.visit}
          openAddProductSeq={nav.openAddProductSeq}
          seenAddProductSeq={seenOnMount(nav, 'addProduct', nav.openAddProductSeq)}
        />
      );
    case 'customers':
      return <PendingSection title="الزبائن والمحلات" />;
    case 'settings':
      return <PendingSection title="إعدادات الشركة والنسخ الاحتياطي" />;
  }
}
