// The real services of the page.
import { db, requestPersistentStorage } from '../../core/store';
import { windowStorage } from '../browserStorage';
import {
  AUTH_STORAGE_KEY,
  backendClient,
  callEdgeFunction,
  getAccessToken,
  getDeviceId,
  getPlatformKind,
} from '../backend/client';
import type { AppServices } from './services';
import { browserSnapshotDelivery } from '../sync/browserSnapshotDelivery';
import { supabaseBackend } from '../../core/sync/supabaseBackend';
import { createSyncEngine } from '../../core/sync/syncEngine';
import { readSupportView } from './supportView';

export function browserServices(): AppServices {
  const { auth } = backendClient;
  const session = windowStorage('sessionStorage');
  const sync = createSyncEngine({
    db,
    backend: supabaseBackend(backendClient, () => getAccessToken()),
    now: Date.now,
    isBrowserOnline: () => navigator.onLine,
    readSupportView: () => readSupportView(session),
  });
  return {
    db,
    auth: {
      setSession: (tokens) => auth.setSession(tokens),
      getSession: () => auth.getSession(),
      signOut: () => auth.signOut(),
      onAuthStateChange: (callback) => auth.onAuthStateChange((event) => callback(event)),
    },
    callEdgeFunction,
    getAccessToken: () => getAccessToken(),
    getDeviceId,
    getPlatformKind,
    sync,
    snapshotDelivery: browserSnapshotDelivery,
    requestPersistentStorage: () => requestPersistentStorage(),
    authStorageKey: AUTH_STORAGE_KEY,
    local: windowStorage('localStorage'),
    session,
    now: Date.now,
  };
}
