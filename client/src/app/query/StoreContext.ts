// The local database the screens read, given by the application provider so tests can swap it.
import { createContext, useContext } from 'react';
import type { ZelvoraDatabase } from '../../core/store';

export const StoreContext = createContext<ZelvoraDatabase | null>(null);

export function useStore(): ZelvoraDatabase {
  const db = useContext(StoreContext);
  if (!db) throw new Error('useStore must be used inside AppProvider');
  return db;
}
