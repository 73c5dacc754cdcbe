// The whole page under test with a handle on the application context.
import { render, screen, waitFor } from '@testing-library/react';
import { expect } from 'vitest';
import { companyFromRow, db, userFromRow } from '../../core/store';
import { RootRoutes } from '../routing/RootRoutes';
import { useApp, type AppContextValue } from '../session/AppContext';
import { AppProvider } from '../session/AppProvider';
import { SESSION_USER_KEY } from '../session/storageKeys';
import { fakeServices } from './fakeServices';
// The page loads each workspace lazily. Loading them with the harness, while a test file is
// collected, keeps their first transform (seconds on a busy machine) out of every test's waits.
import '../../workspaces/driver/DriverShell';
import '../../workspaces/manager/ManagerShell';

export type FakeServices = ReturnType<typeof fakeServices>;

export async function storeSignedIn(fake: FakeServices, role = 'manager', id = 'u1') {
  await db.users.put(userFromRow({ id, company_id: 'company-1', role, full_name: 'رنا', username: 'rana' }));
  await db.companies.put(companyFromRow({ id: 'company-1', name: 'شركة النور' }));
  fake.services.local.setItem(SESSION_USER_KEY, id);
}

export async function addOutboxEntry(permanentFailure = false) {
  await db.outbox.add({
    id: `o-${await db.outbox.count()}`,
    companyId: 'company-1',
    actorUserId: 'u1',
    entityType: 'voucher',
    entityId: 'v1',
    payloadJson: '{}',
    createdAt: '2025-03-01T08:00:00.000Z',
    attempts: 0,
    nextRetryAt: 0,
    permanentFailure,
  });
}

export async function mount(fake = fakeServices(), heading?: string) {
  const app: { current: AppContextValue | null } = { current: null };
  function Probe() {
    app.current = useApp();
    return null;
  }
  render(
    <AppProvider services={fake.services}>
      <Probe />
      <RootRoutes />
    </AppProvider>,
  );
  await waitFor(() => expect(app.current?.ready).toBe(true));
  if (heading) await screen.findByRole('heading', { name: heading });
  return { fake, app: () => app.current as AppContextValue };
}
