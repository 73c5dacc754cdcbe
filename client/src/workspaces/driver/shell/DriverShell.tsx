// The driver's workspace: four tabs, the overlays opened from them, and the back-button rule that
// closes the top-most open thing before anything leaves the page.
import { LayoutDashboard } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { activeProductCount, customerById } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { SyncStatusIndicator } from '../../../app/sync/SyncStatusIndicator';
import { AppLogo } from '../../../ui/AppLogo';
import { haptic } from '../../../ui/haptic';
import { CashboxTab } from '../cashbox/CashboxTab';
import { CustomersTab } from '../customers/CustomersTab';
import { PosScreen } from '../pos/PosScreen';
import { InvoiceReceipt } from '../receipt/InvoiceReceipt';
import { PrinterSettings } from '../receipt/PrinterSettings';
import { DayCustomersList } from '../today/DayCustomersList';
import type { Invoice } from '../../../core/store';
import { runBackChain, type BackStep } from './backChain';
import { BottomTabs } from './BottomTabs';
import { DeviceSettings } from './DeviceSettings';
import type { DriverTabId } from './driverTabs';
import { useHistoryMarker } from './useHistoryMarker';

export const NO_PRODUCTS_MESSAGE = 'لم تُضف مواد إلى الكتالوج بعد — اطلب من المدير إضافة المواد والأسعار.';

export const DRIVER_WORKSPACE_TITLE = 'واجهة المندوب';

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
  } = useApp();
  const companyId = activeCompany?.id ?? '';
  const [tab, setTab] = useState<DriverTabId>('home');
  const [routeVisited, setRouteVisited] = useState(false);
  const [composition, setComposition] = useState<{ customerId: string; repeat: boolean } | null>(null);
  const [receipt, setReceipt] = useState<Invoice | null>(null);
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

  const overlayOpen = logoutGuardState.open || openComposition !== null || receipt !== null;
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
  }, [cancelLogoutGuard, openComposition, logoutGuardState.open, receipt, tab]);
  useHistoryMarker(overlayOpen || tab !== 'home', tab, onBack);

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
          onCommitted={setReceipt}
          registerBack={registerCompositionBack}
        />
        {receipt ? <InvoiceReceipt invoice={receipt} onClose={() => setReceipt(null)} /> : null}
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
            <SyncStatusIndicator compact />
          </div>
        </header>
      )}
      <main className="flex flex-1 flex-col p-4">
        {tab === 'home' ? <DayCustomersList onStartInvoice={startInvoice} /> : null}
        {routeVisited ? (
          <section hidden={tab !== 'route'} aria-label="الخريطة" className="flex flex-1 flex-col gap-3">
            {managerDrivingMode && openComposition === null ? (
              <ManagerButton onClick={toggleManagerDrivingMode} />
            ) : null}
            <p className="rounded-2xl bg-bg-subtle p-4 text-sm text-ink-secondary">
              خريطة الجولة غير متاحة في هذا الإصدار — زبائن اليوم:
            </p>
            <DayCustomersList onStartInvoice={startInvoice} />
          </section>
        ) : null}
        {tab === 'customers' ? (
          <CustomersTab onStartInvoice={startInvoice} registerBack={registerTabBack} />
        ) : null}
        {tab === 'cashbox' ? <CashboxTab footer={<DeviceSettings printer={<PrinterSettings />} />} /> : null}
      </main>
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
