// The sync engine of one page: push, pull, realtime, position upload and discarding, wired over
// one local database and one backend.
import type { ZelvoraDatabase } from '../store';
import type { SupportView } from '../rules/supportView';
import type { SyncBackend } from './backendPort';
import { createCompanyChannels } from './companyChannels';
import { discardOutboxEntry } from './discardOutboxEntry';
import { markAllNotificationsRead, markNotificationRead } from '../actions/notificationsRead';
import { createPullCoordinator } from './pullCoordinator';
import { pullOnce } from './pullOnce';
import { createPushCoordinator } from './pushCoordinator';
import { pushOutboxPass } from './pushPass';
import { createGpsUploader } from './uploadGpsBuffer';
import {
  amendInvoiceOnServer,
  voidInvoiceOnServer,
  type AmendInvoiceRequest,
  type VoidInvoiceRequest,
} from './invoiceCorrections';

export interface SyncEngineDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  now: () => number;
  isBrowserOnline: () => boolean;
  readSupportView: () => SupportView | null;
}

export function createSyncEngine(deps: SyncEngineDeps) {
  const { db, backend, now, isBrowserOnline } = deps;
  const pullCompany = createPullCoordinator((companyId, request) =>
    pullOnce({ db, backend, now }, companyId, request),
  );
  const channels = createCompanyChannels({ db, backend, now, pullCompany });
  const { pushOutbox, waitForRunningPush } = createPushCoordinator((simulatedOffline, options) =>
    pushOutboxPass(
      {
        db,
        backend,
        now,
        isBrowserOnline,
        readSupportView: deps.readSupportView,
        announceDataUpdated: channels.announceDataUpdated,
      },
      simulatedOffline,
      options,
    ),
  );
  const uploadGpsBuffer = createGpsUploader({ db, backend, isBrowserOnline });
  const corrections = {
    backend,
    pullIncremental: (companyId: string) => pullCompany(companyId, { incremental: true }),
  };

  return {
    pushOutbox,
    waitForRunningPush,
    pullCompany,
    ...channels,
    uploadGpsBuffer,
    discardOutboxEntry: (entryId: string) =>
      discardOutboxEntry(
        {
          db,
          isBrowserOnline,
          pullFull: (companyId) => pullCompany(companyId, { incremental: false, pruneDeleted: true }),
        },
        entryId,
      ),
    markNotificationRead: (id: string, online: boolean) =>
      markNotificationRead({ db, backend, isOnline: () => online }, id),
    markAllNotificationsRead: (companyId: string, online: boolean) =>
      markAllNotificationsRead({ db, backend, isOnline: () => online }, companyId),
    amendInvoice: (request: AmendInvoiceRequest) => amendInvoiceOnServer(corrections, request),
    voidInvoice: (request: VoidInvoiceRequest) => voidInvoiceOnServer(corrections, request),
  };
}

export type SyncEngine = ReturnType<typeof createSyncEngine>;
