// Choosing the offline map pack: one pack is active, and the map's style mode follows it. A pack
// still to come (the satellite imagery) changes nothing.
import type { MapPack, ZelvoraDatabase } from '../store';

export type MapStyleMode = 'basic' | 'detailed';

export type MapPackOutcome =
  | { kind: 'missing' }
  | { kind: 'coming_soon'; pack: MapPack }
  | { kind: 'activated'; pack: MapPack; mode: MapStyleMode };

export const SATELLITE_SOON_TEXT = 'حزمة صور الأقمار الصناعية ستتوفر قريباً للتنزيل عبر الإنترنت';
export const packActivatedText = (name: string) => `تم تفعيل «${name}»`;

export async function activateMapPack(db: ZelvoraDatabase, packId: string): Promise<MapPackOutcome> {
  return db.transaction('rw', db.mapPacks, async () => {
    const pack = await db.mapPacks.get(packId);
    if (!pack) return { kind: 'missing' };
    if (pack.comingSoon || (pack.mode !== 'basic' && pack.mode !== 'detailed'))
      return { kind: 'coming_soon', pack };
    await db.mapPacks.toCollection().modify((row) => {
      row.active = row.id === pack.id;
    });
    return { kind: 'activated', pack: { ...pack, active: true }, mode: pack.mode };
  });
}
