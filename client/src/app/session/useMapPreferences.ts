// The map's style mode, remembered on the device, and the switch between the offline map packs
// that sets it; and the filling of the map cache once someone is signed in and online.
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { ZelvoraDatabase } from '../../core/store';
import {
  activateMapPack,
  packActivatedText,
  SATELLITE_SOON_TEXT,
  type MapStyleMode,
} from '../../core/actions/activateMapPack';
import type { ToastTone } from '../../ui/toastQueue';
import { readKey, writeKey, type KeyValueStore } from '../browserStorage';

export const MAP_MODE_KEY = 'zv_map_mode';

export interface MapPreferences {
  mapStyleMode: MapStyleMode;
  setMapStyleMode: (mode: MapStyleMode) => void;
  toggleOfflineMapPack: (packId: string) => Promise<void>;
}

/** "detailed" only for exactly that stored text; anything else reads as the basic map. */
export function readMapStyleMode(local: KeyValueStore | undefined): MapStyleMode {
  return readKey(local, MAP_MODE_KEY) === 'detailed' ? 'detailed' : 'basic';
}

export function useMapPreferences(
  db: ZelvoraDatabase,
  local: KeyValueStore | undefined,
  notify: (message: string, tone?: ToastTone) => void,
): MapPreferences {
  const [mapStyleMode, setMode] = useState(() => readMapStyleMode(local));

  const setMapStyleMode = useCallback(
    (mode: MapStyleMode) => {
      setMode(mode);
      writeKey(local, MAP_MODE_KEY, mode);
    },
    [local],
  );

  const toggleOfflineMapPack = useCallback(
    async (packId: string) => {
      const outcome = await activateMapPack(db, packId);
      if (outcome.kind === 'coming_soon') notify(SATELLITE_SOON_TEXT, 'info');
      if (outcome.kind !== 'activated') return;
      setMapStyleMode(outcome.mode);
      notify(packActivatedText(outcome.pack.name), 'success');
    },
    [db, notify, setMapStyleMode],
  );

  return useMemo(
    () => ({ mapStyleMode, setMapStyleMode, toggleOfflineMapPack }),
    [mapStyleMode, setMapStyleMode, toggleOfflineMapPack],
  );
}

export const MAP_PREWARM_DELAY_MS = 600;

/** Fills the offline map cache shortly after a signed-in, active user is there while online. */
export function useMapCachePrewarm(prewarm: (() => Promise<boolean>) | undefined, due: boolean): void {
  useEffect(() => {
    if (!due || !prewarm) return undefined;
    const timer = setTimeout(() => void prewarm().catch(() => false), MAP_PREWARM_DELAY_MS);
    return () => clearTimeout(timer);
  }, [due, prewarm]);
}
