// Which screen the page shows, decided again on every change of the session or the path.
import { lazy, Suspense, useEffect } from 'react';
import { ToastStack } from '../../ui/ToastStack';
import { hideBootSplash } from '../bootSplash';
import { BlockingScreen } from '../screens/BlockingScreen';
import { CompanyMissingScreen } from '../screens/CompanyMissingScreen';
import { CustomerErrorBoundary } from '../screens/CustomerErrorBoundary';
import { DisabledAccountScreen } from '../screens/DisabledAccountScreen';
import { LoadingScreen } from '../screens/LoadingScreen';
import { LogoutGuardDialog } from '../screens/LogoutGuardDialog';
import { NotFoundScreen } from '../screens/NotFoundScreen';
import { SignInScreen } from '../screens/SignInScreen';
import { useApp, type AppContextValue } from '../session/AppContext';
import { isPortalAdminPath, usePathname } from './pathname';

const DriverShell = lazy(() => import('../../workspaces/driver/DriverShell'));
const ManagerShell = lazy(() => import('../../workspaces/manager/ManagerShell'));

function SessionScreen({ app }: { app: AppContextValue }) {
  const user = app.effectiveUser;
  if (!user || (user.role !== 'driver' && user.role !== 'manager')) return <SignInScreen />;
  if (!user.isActive) return <DisabledAccountScreen />;
  if (app.isBlocked) return <BlockingScreen />;
  if (!app.activeCompany) return <CompanyMissingScreen />;
  const driving = user.role === 'driver' || app.managerDrivingMode;
  return (
    <CustomerErrorBoundary>
      <Suspense fallback={<LoadingScreen />}>{driving ? <DriverShell /> : <ManagerShell />}</Suspense>
    </CustomerErrorBoundary>
  );
}

export function RootRoutes() {
  const app = useApp();
  const pathname = usePathname();

  useEffect(() => {
    if (app.ready) hideBootSplash();
  }, [app.ready]);

  if (isPortalAdminPath(pathname)) return <NotFoundScreen />;
  if (!app.ready || app.loadingSession) return <LoadingScreen />;
  return (
    <>
      <SessionScreen app={app} />
      <LogoutGuardDialog />
      <ToastStack toasts={app.toasts} onAction={app.runToastAction} />
    </>
  );
}
