import { afterEach, describe, expect, it } from 'vitest';
import { db, seedMapPacks } from '../store';
import { activateMapPack } from './activateMapPack';

afterEach(async () => {
  await db.delete({ disableAutoOpen: false });
});

const activeIds = async () =>
  (await db.mapPacks.toArray()).filter((pack) => pack.active).map((pack) => pack.id);

describe('activateMapPack', () => {
  it('makes one pack active and answers its mode', async () => {
    await seedMapPacks(db);
    expect(await activeIds()).toEqual(['suwayda_basic']);
    expect(await activateMapPack(db, 'suwayda_detailed')).toMatchObject({
      kind: 'activated',
      mode: 'detailed',
    });
    expect(await activeIds()).toEqual(['suwayda_detailed']);
    expect(await activateMapPack(db, 'suwayda_basic')).toMatchObject({ kind: 'activated', mode: 'basic' });
    expect(await activeIds()).toEqual(['suwayda_basic']);
  });

  it.each([
    ['the satellite pack', 'suwayda_satellite', 'coming_soon'],
    ['a pack that does not exist', 'mars', 'missing'],
  ])('changes nothing for %s', async (_name, id, kind) => {
    await seedMapPacks(db);
    expect((await activateMapPack(db, id)).kind).toBe(kind);
    expect(await activeIds()).toEqual(['suwayda_basic']);
  });
});
