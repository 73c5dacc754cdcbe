// The realtime topics of the signed-in company: database changes and "DATA_UPDATED" notices
// trigger a debounced pull; drivers' live positions update their user rows directly.
import { companyFromRow, type ZelvoraDatabase } from '../store';
import type { ChannelHandle, Row, SyncBackend, TableWatch } from './backendPort';
import { differs } from './compareFields';
import { buildPendingSets, overlayPendingCompanyFields } from './pendingSets';
import { COMPANY_FIELDS } from './pullApply';
import type { PullCompanyOptions } from './pullCoordinator';
import type { PullResult } from './pullOnce';

export const TABLE_CHANGE_DEBOUNCE_MS = 250;
export const BROADCAST_DEBOUNCE_MS = 120;
export const RECONNECT_DEBOUNCE_MS = 100;

const WATCHED_TABLES = [
  'invoices',
  'customers',
  'products',
  'product_groups',
  'route_plan_stops',
  'route_visits',
  'payment_vouchers',
  'driver_expenses',
  'driver_settlements',
  'shop_requests',
  'notifications',
  'user_profiles',
];

export interface CompanyChannelCallbacks {
  onDataChanged?: () => void;
}

export interface ChannelDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  now: () => number;
  pullCompany: (companyId: string, options?: PullCompanyOptions) => Promise<PullResult>;
  setTimer?: (callback: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

export function createCompanyChannels(deps: ChannelDeps) {
  const setTimer = deps.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let generation = 0;
  let companyId: string | null = null;
  let handles: { changes: ChannelHandle; control: ChannelHandle; gps: ChannelHandle } | null = null;
  let timer: unknown = null;

  function unsubscribeCompanyChanges(): void {
    generation += 1;
    if (timer !== null) clearTimer(timer);
    timer = null;
    const closing = handles;
    handles = null;
    companyId = null;
    if (closing) {
      for (const handle of [closing.changes, closing.control, closing.gps])
        void handle.close().catch(() => undefined);
    }
  }

  async function storeCompanyRow(id: string, own: number): Promise<void> {
    const { db } = deps;
    const answer = await deps.backend.select('companies', { columns: '*', eq: { id }, limit: 1 });
    const row = answer.data?.[0];
    if (answer.error || !row || own !== generation) return;
    await db.transaction('rw', [db.companies, db.outbox], async () => {
      const local = await db.companies.get(id);
      const pending = buildPendingSets(await db.outbox.where('companyId').equals(id).toArray());
      const company = overlayPendingCompanyFields(companyFromRow(row), local, pending);
      if (!local || differs(local, company, COMPANY_FIELDS)) await db.companies.put(company);
    });
  }

  async function storeDriverPosition(payload: Row, own: number): Promise<void> {
    const driverId = payload.driverId;
    if (typeof driverId !== 'string' || driverId === '' || !finite(payload.lat) || !finite(payload.lng))
      return;
    if (own !== generation) return;
    const seenAt =
      typeof payload.recordedAt === 'string' ? payload.recordedAt : new Date(deps.now()).toISOString();
    await deps.db.users.update(driverId, {
      lastLat: payload.lat,
      lastLng: payload.lng,
      lastGpsAt: seenAt,
      lastSeenAt: seenAt,
      isOnline: true,
      offlineSince: null,
    });
  }

  function subscribeCompanyChanges(id: string, callbacks: CompanyChannelCallbacks = {}): void {
    if (handles !== null && companyId === id) return;
    unsubscribeCompanyChanges();
    const own = generation;
    companyId = id;

    const debouncedPull = (ms: number) => {
      if (own !== generation) return;
      if (timer !== null) clearTimer(timer);
      timer = setTimer(() => {
        timer = null;
        if (own !== generation) return;
        void deps
          .pullCompany(id, { incremental: true })
          .then((result) => {
            if (own === generation && result.ok && result.changedCount > 0) callbacks.onDataChanged?.();
          })
          .catch(() => undefined);
      }, ms);
    };

    const watches: TableWatch[] = [
      { table: 'companies', filter: `id=eq.${id}` },
      ...WATCHED_TABLES.map((table) => ({ table, filter: `company_id=eq.${id}` })),
    ];
    let live = false;
    const changes = deps.backend.realtime.watchTables(
      `zv_db_${id}`,
      watches,
      (table) => {
        if (own !== generation) return;
        if (table === 'companies') void storeCompanyRow(id, own).catch(() => undefined);
        else debouncedPull(TABLE_CHANGE_DEBOUNCE_MS);
      },
      (status) => {
        if (status !== 'SUBSCRIBED' || own !== generation) return;
        // The first confirmation only says the topic is live; later ones follow a reconnection.
        if (live) debouncedPull(RECONNECT_DEBOUNCE_MS);
        live = true;
      },
    );
    const control = deps.backend.realtime.watchBroadcasts(
      `company_control:${id}`,
      ['CATALOG_UPDATED', 'DATA_UPDATED'],
      () => debouncedPull(BROADCAST_DEBOUNCE_MS),
    );
    const gps = deps.backend.realtime.watchBroadcasts(
      `company_gps:${id}`,
      ['DRIVER_GPS'],
      (_event, payload) => {
        void storeDriverPosition(payload, own).catch(() => undefined);
      },
    );
    handles = { changes, control, gps };
  }

  function announceDataUpdated(id: string): void {
    if (handles === null || companyId !== id) return;
    void handles.control.send('DATA_UPDATED', { ts: deps.now() }).catch(() => undefined);
  }

  function publishDriverGpsBroadcast(id: string, payload: Row): void {
    if (handles === null || companyId !== id) return;
    void handles.gps.send('DRIVER_GPS', payload).catch(() => undefined);
  }

  return {
    subscribeCompanyChanges,
    unsubscribeCompanyChanges,
    announceDataUpdated,
    publishDriverGpsBroadcast,
  };
}
