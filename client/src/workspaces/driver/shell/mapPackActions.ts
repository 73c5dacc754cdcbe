// Choosing the offline map pack: the style mode follows the active pack.
import type { ZelvoraDatabase } from '../../../core/store';
import { readKey, writeKey, type KeyValueStore } from '../../../app/browserStorage';

export const MAP_MODE_KEY = 'zv_map_mode';
export type MapStyleMode = 'basic' | 'detailed';
export const SATELLITE_SOON = 'حزمة صور الأقمار الصناعية ستتوفر قريباً للتنزيل عبر الإنترنت';

export function readMapStyleMode(local: KeyValueStore | undefined): MapStyleMode {
  return readKey(local, MAP_MODE_KEY) === 'detailed' ? 'detailed' : 'basic';
}

/** Answers the toast to show, or null when the pack does not exist. */
export async function toggleOfflineMapPack(
  db: ZelvoraDatabase,
  local: KeyValueStore | undefined,
  packId: string,
): Promise<{ message: string; tone: 'info' | 'success' } | null> {
  const pack = await db.mapPacks.get(packId);
  if (!pack) return null;
  if (pack.comingSoon || (pack.mode !== 'basic' && pack.mode !== 'detailed')) {
    return { message: SATELLITE_SOON, tone: 'info' };
  }
  writeKey(local, MAP_MODE_KEY, pack.mode);
  await db.transaction('rw', db.mapPacks, async () => {
    await db.mapPacks.toCollection().modify((row) => {
      row.active = row.id === pack.id;
    });
  });
  return { message: `تم تفعيل «${pack.name}»`, tone: 'success' };
}
