// What the application context needs from the world, passed in so that tests can replace it.
import type { ZelvoraDatabase } from '../../core/store';
import type { KeyValueStore } from '../browserStorage';
import type { PlatformKind } from '../backend/device';
import type { CallEdgeFunction } from '../backend/edgeFunction';
import type { SnapshotDelivery } from '../../core/sync/emergencySnapshot';
import type { SyncEngine } from '../../core/sync/syncEngine';

/** The backend client's event names, such as "SIGNED_OUT" and "TOKEN_REFRESHED". */
export type AuthEvent = string;

/** The part of the backend client's authentication that the session uses. */
export interface SessionAuth {
  setSession: (tokens: { access_token: string; refresh_token: string }) => Promise<{ error: unknown }>;
  getSession: () => Promise<{ data: { session: unknown } }>;
  signOut: () => Promise<{ error: unknown }>;
  onAuthStateChange: (callback: (event: AuthEvent) => void) => {
    data: { subscription: { unsubscribe: () => void } };
  };
}

export interface AppServices {
  db: ZelvoraDatabase;
  auth: SessionAuth;
  callEdgeFunction: CallEdgeFunction;
  getAccessToken: () => Promise<string | null>;
  getDeviceId: () => string;
  getPlatformKind: () => PlatformKind;
  sync: SyncEngine;
  /** Where the emergency copy of unsent work goes. */
  snapshotDelivery: SnapshotDelivery;
  requestPersistentStorage: () => Promise<void>;
  /** The backend client's stored session, removed by hand when its sign-out cannot reach the backend. */
  authStorageKey: string;
  local: KeyValueStore | undefined;
  session: KeyValueStore | undefined;
  now: () => number;
  /** Keeps every offline map file in the browser's cache; loads the map code when first called. */
  prewarmMapCache?: () => Promise<boolean>;
}
