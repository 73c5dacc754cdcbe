import type { ZelvoraDatabase } from './database';
import type { MapPack } from './records';

export const DEFAULT_MAP_PACKS: readonly MapPack[] = [
  {
    id: 'suwayda_basic',
    name: 'الخريطة الأساسية — السويداء',
    subtitle: 'طرق، قرى، وأسماء واضحة مدمجة للعمل دون إنترنت',
    sizeMb: 3.7,
    mode: 'basic',
    version: '1.0',
    downloaded: true,
    downloadProgress: 100,
    active: true,
    downloadsCount: 1,
  },
  {
    id: 'suwayda_detailed',
    name: 'الخريطة التفصيلية — السويداء',
    subtitle: 'مبانٍ، معالم، وتفاصيل شوارع دقيقة دون إنترنت',
    sizeMb: 3.7,
    mode: 'detailed',
    version: '1.0',
    downloaded: true,
    downloadProgress: 100,
    active: false,
    downloadsCount: 1,
  },
  {
    id: 'suwayda_satellite',
    name: 'صور الأقمار الصناعية — السويداء',
    subtitle: 'حزمة اختيارية تُنزّل عبر الإنترنت (قريباً)',
    sizeMb: 185,
    mode: 'satellite',
    version: '1.0',
    downloaded: false,
    downloadProgress: 0,
    active: false,
    comingSoon: true,
    downloadsCount: 0,
  },
];

/** Writes the built-in packs when the table is empty; runs at every start. */
export async function seedMapPacks(db: ZelvoraDatabase): Promise<void> {
  await db.transaction('rw', db.mapPacks, async () => {
    if ((await db.mapPacks.count()) === 0) {
      await db.mapPacks.bulkAdd(DEFAULT_MAP_PACKS.map((pack) => ({ ...pack })));
    }
  });
}
