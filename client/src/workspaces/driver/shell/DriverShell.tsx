// The driver's workspace: four tabs, the overlays opened from them, and the back-button rule that
// closes the top-most open thing before anything leaves the page.
import { LayoutDashboard, Settings } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { activeProductCount, customerById } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { SyncStatusIndicator } from '../../../app/sync/SyncStatusIndicator';
import { AppLogo } from '../../../ui/AppLogo';
import { Modal } from '../../../ui/Modal';
import { haptic } from '../../../ui/haptic';
import { CashboxTab } from '../cashbox/CashboxTab';
import { CustomersTab } from '../customers/CustomersTab';
import { PosScreen } from '../pos/PosScreen';
import { InvoiceReceipt } from '../receipt/InvoiceReceipt';
import { PrinterSettings } from '../receipt/PrinterSettings';
import { DayCustomersList } from '../today/DayCustomersList';
import { RouteMapTab } from '../route/RouteMapTab';
import { runBackChain, type BackStep } from './backChain';
import { BottomTabs } from './BottomTabs';
import { DeviceSettings } from './DeviceSettings';
import type { DriverTabId } from './driverTabs';
import { useHistoryMarker } from './useHistoryMarker';

export const NO_PRODUCTS_MESSAGE = 'لم تُضف مواد إلى الكتالوج بعد — اطلب من المدير إضافة المواد والأسعار.';

export const DRIVER_WORKSPACE_TITLE = 'واجهة المندوب';
const SETTINGS_TITLE = 'إعدادات الجهاز والطابعة';

export type BackHandler = (() => boolean) | null;

export function DriverShell() {
  const {
    activeCompany,
    effectiveUser,
    managerDrivingMode,
    toggleManagerDrivingMode,
    logoutGuardState,
    cancelLogoutGuard,
    notify,
    impersonation,
  } = useApp();
  const companyId = activeCompany?.id ?? '';
  const [tab, setTab] = useState<DriverTabId>('home');
  const [routeVisited, setRouteVisited] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [composition, setComposition] = useState<{ customerId: string; repeat: boolean } | null>(null);
  // The receipt is read live by its id, so the server's number shows as soon as it arrives.
  const [receipt, setReceipt] = useState<string | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const tabBack = useRef<BackHandler>(null);
  const compositionBack = useRef<BackHandler>(null);

  // Unknown while it is read: only a catalogue known to be empty stops a sale.
  const activeProducts = useQuery(activeProductCount, companyId);

  const selectTab = useCallback((next: DriverTabId) => {
    haptic(8);
    setTab(next);
    if (next === 'route') {
      setRouteVisited(true);
      // The map measures its box again once it is shown.
      requestAnimationFrame(() => window.dispatchEvent(new Event('resize')));
    }
  }, []);

  const startInvoice = useCallback(
    (customerId: string, repeat = false) => {
      if (activeProducts === 0) {
        notify(NO_PRODUCTS_MESSAGE, 'warn');
        return;
      }
      setComposition({ customerId, repeat });
    },
    [activeProducts, notify],
  );

  // A composition for a customer who is gone is closed.
  const compositionCustomer = useQuery(customerById, composition?.customerId ?? '');
  const openComposition = composition !== null && compositionCustomer !== null ? composition : null;
  // Cleared, not only hidden: it must not reopen if the record comes back.
  if (composition !== null && compositionCustomer === null) setComposition(null);

  const overlayOpen = logoutGuardState.open || openComposition !== null || receipt !== null || settingsOpen;
  const onBack = useCallback(() => {
    const steps: BackStep[] = [
      () => {
        if (!logoutGuardState.open) return false;
        cancelLogoutGuard();
        return true;
      },
      () => {
        if (receipt === null) return false;
        setReceipt(null);
        return true;
      },
      () => {
        if (!settingsOpen) return false;
        setSettingsOpen(false);
        return true;
      },
      () => {
        if (openComposition === null) return false;
        if (!compositionBack.current?.()) setComposition(null);
        return true;
      },
      () => tabBack.current?.() ?? false,
      () => {
        if (tab === 'home') return false;
        setTab('home');
        return true;
      },
    ];
    return runBackChain(steps);
  }, [cancelLogoutGuard, openComposition, logoutGuardState.open, receipt, settingsOpen, tab]);
  // An administrator's preview leaves the browser's history alone.
  useHistoryMarker((overlayOpen || tab !== 'home') && impersonation === null, tab, onBack);

  const registerTabBack = useCallback((handler: BackHandler) => {
    tabBack.current = handler;
  }, []);
  const registerCompositionBack = useCallback((handler: BackHandler) => {
    compositionBack.current = handler;
  }, []);
  const finishComposition = useCallback(() => {
    setComposition(null);
    setTab('home');
  }, []);

  if (openComposition !== null) {
    return (
      <>
        <PosScreen
          customerId={openComposition.customerId}
          repeatLastOrder={openComposition.repeat}
          onClose={finishComposition}
          onCommitted={(invoice) => setReceipt(invoice.id)}
          registerBack={registerCompositionBack}
        />
        {receipt ? <InvoiceReceipt invoiceId={receipt} onClose={() => setReceipt(null)} /> : null}
      </>
    );
  }

  return (
    <div className="flex min-h-dvh flex-col pb-20">
      <h1 className="sr-only">{DRIVER_WORKSPACE_TITLE}</h1>
      {tab === 'route' ? null : (
        <header className="zv-safe-top sticky top-0 z-30 border-b border-border-hairline bg-bg-surface">
          <div className="flex items-center gap-3 px-4 py-2">
            <AppLogo size={36} />
            <div className="min-w-0 flex-1">
              <p className="truncate text-base font-extrabold">{activeCompany?.name}</p>
              <p className="truncate text-xs text-ink-muted">
                {effectiveUser?.fullName} · {activeCompany?.name}
              </p>
            </div>
            {managerDrivingMode ? <ManagerButton onClick={toggleManagerDrivingMode} /> : null}
            <button
              type="button"
              aria-label={SETTINGS_TITLE}
              title={SETTINGS_TITLE}
              onClick={() => setSettingsOpen(true)}
              className="inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-full text-ink-secondary hover:bg-bg-subtle"
            >
              <Settings className="h-5 w-5" aria-hidden="true" />
            </button>
            <SyncStatusIndicator compact />
          </div>
        </header>
      )}
      <main className={`flex flex-1 flex-col ${tab === 'route' ? '' : 'p-4'}`}>
        {tab === 'home' ? <DayCustomersList onStartInvoice={startInvoice} /> : null}
        {routeVisited && !pickerOpen ? (
          // Kept mounted once visited, so the map is not rebuilt; two maps at once are avoided.
          <section
            hidden={tab !== 'route'}
            aria-label="الخريطة"
            className="relative flex flex-col"
            style={{ height: 'calc(100dvh - 5rem)' }}
          >
            {managerDrivingMode && openComposition === null ? (
              <div className="zv-safe-top absolute top-3 right-3 z-30">
                <ManagerButton onClick={toggleManagerDrivingMode} />
              </div>
            ) : null}
            <RouteMapTab onStartInvoice={startInvoice} />
          </section>
        ) : null}
        {tab === 'customers' ? (
          <CustomersTab
            onStartInvoice={startInvoice}
            registerBack={registerTabBack}
            onPickerOpenChange={setPickerOpen}
          />
        ) : null}
        {tab === 'cashbox' ? (
          <CashboxTab
            footer={<DeviceSettings printer={<PrinterSettings />} />}
            registerBack={registerTabBack}
          />
        ) : null}
      </main>
      {settingsOpen ? (
        <Modal title={SETTINGS_TITLE} onClose={() => setSettingsOpen(false)}>
          <DeviceSettings printer={<PrinterSettings />} open />
        </Modal>
      ) : null}
      <BottomTabs current={tab} onSelect={selectTab} />
    </div>
  );
}

function ManagerButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="inline-flex min-h-11 items-center gap-1.5 rounded-xl bg-obsidian px-3 text-xs font-bold text-white"
    >
      <LayoutDashboard className="h-4 w-4" aria-hidden="true" />
      لوحة المدير
    </button>
  );
}
