// @vitest-environment jsdom
// The background sync loop, driven through the real provider. Only the interval clock is fake,
// so the local database and the engine's own waits run as usual while the 12 s period is exact.
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { db, userFromRow } from '../../core/store';
import type { CompanyChannelCallbacks } from '../../core/sync/companyChannels';
import type { PushResult } from '../../core/sync/pushPass';
import type { SyncEngine } from '../../core/sync/syncEngine';
import { useApp, type AppContextValue } from '../session/AppContext';
import { AppProvider } from '../session/AppProvider';
import { SUPPORT_VIEW_KEY } from '../session/storageKeys';
import { storeSignedIn } from '../testing/appHarness';
import { fakeServices } from '../testing/fakeServices';

type FakeServices = ReturnType<typeof fakeServices>;

const NOW_ISO = '2025-03-01T09:00:00.000Z';

let visibility: DocumentVisibilityState = 'visible';
let browserOnline = true;

beforeEach(() => {
  visibility = 'visible';
  browserOnline = true;
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => browserOnline });
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  Reflect.deleteProperty(document, 'visibilityState');
  Reflect.deleteProperty(navigator, 'onLine');
  await db.delete({ disableAutoOpen: false });
});

const pushed = (flushed: number, remaining = 0, permanentFailed = 0): PushResult => ({
  flushed,
  remaining,
  permanentFailed,
  state: remaining === 0 ? 'synced' : permanentFailed > 0 ? 'needs_attention' : 'offline_saved',
});

/** Lets pending promises and the database's callbacks run; setTimeout is left real on purpose. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function until(done: () => boolean) {
  for (let round = 0; round < 500 && !done(); round += 1) {
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 10)));
  }
  expect(done()).toBe(true);
}

async function elapse(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
  await settle();
}

async function fire(target: EventTarget, type: string) {
  act(() => {
    target.dispatchEvent(new Event(type));
  });
  await settle();
}

async function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  await fire(document, 'visibilitychange');
}

async function setBrowserOnline(online: boolean) {
  browserOnline = online;
  await fire(window, online ? 'online' : 'offline');
}

// The shared harness also loads every workspace; the loop needs only the stored session.
/** Realtime channels that remember whether they are open, and a position upload that counts. */
function countingSync(fake: FakeServices) {
  const channels: { openFor: string | null; callbacks: CompanyChannelCallbacks | undefined } = {
    openFor: null,
    callbacks: undefined,
  };
  const subscribeCompanyChanges = vi.fn<SyncEngine['subscribeCompanyChanges']>((companyId, callbacks) => {
    channels.openFor = companyId;
    channels.callbacks = callbacks;
  });
  const unsubscribeCompanyChanges = vi.fn<SyncEngine['unsubscribeCompanyChanges']>(() => {
    channels.openFor = null;
  });
  const uploadGpsBuffer = vi.fn<SyncEngine['uploadGpsBuffer']>(() => Promise.resolve());
  Object.assign(fake.services.sync, { subscribeCompanyChanges, unsubscribeCompanyChanges, uploadGpsBuffer });
  return { channels, subscribeCompanyChanges, uploadGpsBuffer };
}

/** The provider alone: the loop lives there, the pages add nothing to it. */
async function start(fake: FakeServices) {
  const app: { current: AppContextValue | null } = { current: null };
  function Probe() {
    app.current = useApp();
    return null;
  }
  const view = render(
    <AppProvider services={fake.services}>
      <Probe />
    </AppProvider>,
  );
  await until(() => app.current?.ready === true && !app.current.loadingSession);
  await settle();
  return { view, app: () => app.current as AppContextValue };
}

/** A signed-in driver whose loop has finished its first sync; the counters start from zero. */
async function startLoop() {
  const fake = fakeServices();
  const sync = countingSync(fake);
  await storeSignedIn(fake, 'driver');
  const started = await start(fake);
  await until(() => sync.uploadGpsBuffer.mock.calls.length > 0);
  await settle();
  expect(sync.channels.openFor).toBe('company-1');
  fake.pushOutbox.mockClear();
  fake.pullCompany.mockClear();
  sync.uploadGpsBuffer.mockClear();
  sync.subscribeCompanyChanges.mockClear();
  return { fake, ...sync, ...started };
}

const passes = (fake: FakeServices) => fake.pushOutbox.mock.calls.length;

describe('the 12 s tick', () => {
  it('runs one pass every 12 s while online and visible, never sooner', async () => {
    const { fake } = await startLoop();
    await elapse(11_999);
    expect(passes(fake)).toBe(0);
    await elapse(1);
    expect(passes(fake)).toBe(1);
    await elapse(11_999);
    expect(passes(fake)).toBe(1);
    await elapse(1);
    expect(passes(fake)).toBe(2);
    await elapse(36_000);
    expect([passes(fake), fake.pullCompany.mock.calls.length]).toEqual([5, 5]);
  });

  it('pushes for the company and user, pulls incrementally, then uploads the positions', async () => {
    const { fake, uploadGpsBuffer } = await startLoop();
    await elapse(12_000);
    expect(fake.pushOutbox.mock.calls).toEqual([
      [false, { forceRetryAll: false, activeCompanyId: 'company-1', actorUserId: 'u1' }],
    ]);
    expect(fake.pullCompany.mock.calls).toEqual([['company-1', { incremental: true }]]);
    expect(uploadGpsBuffer.mock.calls).toEqual([['company-1', false, 'u1']]);
  });

  it('shows the state the push answered', async () => {
    const { fake, app } = await startLoop();
    expect(app().syncState).toBe('synced');
    fake.pushOutbox.mockResolvedValue(pushed(0, 2, 1));
    await elapse(12_000);
    expect(app().syncState).toBe('needs_attention');
    fake.pushOutbox.mockResolvedValue(pushed(2));
    await elapse(12_000);
    expect(app().syncState).toBe('synced');
  });

  it.each([
    ['nothing moved', 0, 0, null],
    ['the push sent entries', 2, 0, NOW_ISO],
    ['the pull changed rows', 0, 3, NOW_ISO],
  ])('records the sync time only when something moved: %s', async (_, flushed, changedCount, expected) => {
    const { fake, app } = await startLoop();
    expect(app().lastSyncedAt).toBeNull();
    fake.pushOutbox.mockResolvedValue(pushed(flushed));
    fake.pullCompany.mockResolvedValue({ ok: true, changedCount });
    await elapse(12_000);
    expect([passes(fake), app().lastSyncedAt]).toEqual([1, expected]);
  });

  it('ignores a failed pass and runs the next one', async () => {
    // A failure that escaped the tick would surface only as an unhandled rejection.
    const escaped: unknown[] = [];
    const record = (reason: unknown) => escaped.push(reason);
    process.on('unhandledRejection', record);
    try {
      const { fake, app } = await startLoop();
      fake.pushOutbox.mockRejectedValueOnce(new Error('network down'));
      await elapse(12_000);
      expect([passes(fake), fake.pullCompany.mock.calls.length, app().syncState]).toEqual([1, 0, 'synced']);
      fake.pullCompany.mockRejectedValueOnce(new Error('network down'));
      await elapse(12_000);
      expect([passes(fake), fake.pullCompany.mock.calls.length]).toEqual([2, 1]);
      await elapse(12_000);
      await settle();
      expect([passes(fake), fake.pullCompany.mock.calls.length]).toEqual([3, 2]);
      expect(escaped).toEqual([]);
    } finally {
      process.off('unhandledRejection', record);
    }
  });
});

describe('visibility and focus', () => {
  it('does nothing while the page is hidden, whatever wakes it', async () => {
    const { fake } = await startLoop();
    await setVisibility('hidden');
    await elapse(36_000);
    await fire(window, 'focus');
    expect(passes(fake)).toBe(0);
  });

  it('runs a pass at once when the page becomes visible, and keeps the 12 s rhythm', async () => {
    const { fake } = await startLoop();
    await setVisibility('hidden');
    await elapse(30_000);
    await setVisibility('visible');
    expect([passes(fake), fake.pullCompany.mock.calls.length]).toEqual([1, 1]);
    await elapse(6_000);
    expect(passes(fake)).toBe(2);
  });

  it('runs a pass at once when the window gains focus', async () => {
    const { fake } = await startLoop();
    await elapse(5_000);
    await fire(window, 'focus');
    expect([passes(fake), fake.pullCompany.mock.calls.length]).toEqual([1, 1]);
    await elapse(7_000);
    expect(passes(fake)).toBe(2);
  });
});

describe('the realtime subscriptions', () => {
  it('are opened for the company and record the sync time when data changes', async () => {
    const { app, channels } = await startLoop();
    expect(app().lastSyncedAt).toBeNull();
    act(() => channels.callbacks?.onDataChanged?.());
    expect(app().lastSyncedAt).toBe(NOW_ISO);
  });
});

type Connectivity = (app: () => AppContextValue, online: boolean) => Promise<void>;
const throughBrowser: Connectivity = (_, online) => setBrowserOnline(online);
const throughSwitch: Connectivity = async (app, online) => {
  expect(app().simulatedOffline).toBe(online);
  act(() => app().toggleSimulatedOffline());
  await settle();
};

describe.each([
  ['the browser', throughBrowser],
  ['the simulated-offline switch', throughSwitch],
])('offline through %s', (_, setOnline) => {
  it('closes the realtime subscriptions and runs no pass', async () => {
    const { fake, app, channels } = await startLoop();
    await setOnline(app, false);
    expect([app().isOnline, app().syncState, channels.openFor]).toEqual([false, 'offline_saved', null]);
    await elapse(36_000);
    await fire(window, 'focus');
    await setVisibility('hidden');
    await setVisibility('visible');
    expect(passes(fake)).toBe(0);
  });

  it('syncs at once and reopens the subscriptions when back online', async () => {
    const { fake, app, channels, subscribeCompanyChanges } = await startLoop();
    await setOnline(app, false);
    await elapse(20_000);
    await setOnline(app, true);
    expect(app().isOnline).toBe(true);
    expect(subscribeCompanyChanges.mock.calls.map(([companyId]) => companyId)).toEqual(['company-1']);
    expect([channels.openFor, passes(fake)]).toEqual(['company-1', 1]);
    await elapse(12_000);
    expect(passes(fake)).toBe(2);
  });
});

describe('who the loop runs for', () => {
  it.each([
    ['driver', 'runs', true],
    ['manager', 'runs', true],
    ['sub_admin', 'does not run', false],
  ])('for a signed-in %s it %s', async (role, _, runs) => {
    const fake = fakeServices();
    const { channels } = countingSync(fake);
    // The administrator stays signed in only while the backend holds a session.
    await fake.auth.setSession({ access_token: 'a', refresh_token: 'r' });
    await storeSignedIn(fake, role);
    const { app } = await start(fake);
    expect(app().currentUser?.role).toBe(role);
    await elapse(12_000);
    await fire(window, 'focus');
    expect([passes(fake), channels.openFor]).toEqual(runs ? [3, 'company-1'] : [0, null]);
  });

  it('does not run while a support view is active', async () => {
    const fake = fakeServices();
    const { channels } = countingSync(fake);
    await storeSignedIn(fake, 'manager');
    await db.users.put(
      userFromRow({
        id: 'u2',
        company_id: 'company-1',
        role: 'driver',
        full_name: 'سامر',
        username: 'samer',
      }),
    );
    fake.services.session.setItem(
      SUPPORT_VIEW_KEY,
      JSON.stringify({ active: true, sessionId: 's1', targetUserId: 'u2', readOnly: false }),
    );
    const { app } = await start(fake);
    expect([app().effectiveUser?.id, app().activeCompany?.id]).toEqual(['u2', 'company-1']);
    await elapse(36_000);
    await fire(window, 'focus');
    expect([passes(fake), channels.openFor]).toEqual([0, null]);
  });
});

describe('leaving the loop', () => {
  it('stops on sign-out: no more ticks, no listeners, subscriptions closed', async () => {
    const { fake, app, channels } = await startLoop();
    await act(() => app().requestSafeLogout());
    await settle();
    expect([app().currentUser, channels.openFor]).toEqual([null, null]);
    fake.pushOutbox.mockClear();
    await elapse(36_000);
    await fire(window, 'focus');
    await setVisibility('hidden');
    await setVisibility('visible');
    expect(passes(fake)).toBe(0);
  });

  it('stops on unmount and closes the subscriptions itself', async () => {
    const { fake, view, channels } = await startLoop();
    view.unmount();
    expect(channels.openFor).toBeNull();
    await elapse(36_000);
    await fire(window, 'focus');
    await setVisibility('hidden');
    await setVisibility('visible');
    expect(passes(fake)).toBe(0);
  });
});
