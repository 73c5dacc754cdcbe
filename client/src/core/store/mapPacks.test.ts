import { Dexie } from 'dexie';
import { afterEach, describe, expect, it } from 'vitest';
import { ZelvoraDatabase } from './database';
import { seedMapPacks } from './mapPacks';

const TEST_DB = 'map-packs-test';
afterEach(async () => {
  await Dexie.delete(TEST_DB);
});

describe('seedMapPacks', () => {
  it('writes the three built-in packs into an empty table', async () => {
    const db = new ZelvoraDatabase(TEST_DB);
    await seedMapPacks(db);
    const packs = await db.mapPacks.orderBy('id').toArray();
    expect(packs.map((pack) => [pack.id, pack.mode, pack.downloaded, pack.active, pack.sizeMb])).toEqual([
      ['suwayda_basic', 'basic', true, true, 3.7],
      ['suwayda_detailed', 'detailed', true, false, 3.7],
      ['suwayda_satellite', 'satellite', false, false, 185],
    ]);
    expect(packs[2]).toMatchObject({ comingSoon: true, downloadProgress: 0, downloadsCount: 0 });
    expect(packs[0]).not.toHaveProperty('comingSoon');
    db.close();
  });

  it('leaves a table that has any pack alone, also when starts overlap', async () => {
    const db = new ZelvoraDatabase(TEST_DB);
    await Promise.all([seedMapPacks(db), seedMapPacks(db)]);
    expect(await db.mapPacks.count()).toBe(3);

    await db.mapPacks.clear();
    await db.mapPacks.put({
      id: 'suwayda_basic',
      name: 'x',
      subtitle: '',
      sizeMb: 1,
      mode: 'basic',
      version: '0.9',
      downloaded: false,
      downloadProgress: 40,
      active: false,
      downloadsCount: 3,
    });
    await seedMapPacks(db);
    expect(await db.mapPacks.toArray()).toMatchObject([
      { id: 'suwayda_basic', version: '0.9', downloadProgress: 40 },
    ]);
    db.close();
  });
});
