// The real services of the page.
import { db, requestPersistentStorage } from '../../store';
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
import { pullCompany, pushOutbox } from './syncBridge';

export function browserServices(): AppServices {
  const { auth } = backendClient;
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
    pullCompany,
    pushOutbox,
    requestPersistentStorage: () => requestPersistentStorage(),
    authStorageKey: AUTH_STORAGE_KEY,
    local: windowStorage('localStorage'),
    session: windowStorage('sessionStorage'),
    now: Date.now,
  };
}
