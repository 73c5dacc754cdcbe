import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ZelvoraDatabase, type GpsPoint } from '../store';
import { memoryBackend, type MemoryBackend } from './testing/memoryBackend';
import { createGpsUploader } from './uploadGpsBuffer';

let db: ZelvoraDatabase;
let server: MemoryBackend;
let online: boolean;

const point = (i: number, actorUserId = 'd1', companyId = 'company-1'): GpsPoint => ({
  id: `g${String(i).padStart(4, '0')}`,
  companyId,
  actorUserId,
  lat: 32.7,
  lng: 36.56,
  accuracyM: 8,
  speedKmh: 30,
  headingDeg: 90,
  recordedAt: new Date(Date.UTC(2025, 2, 1, 9, 0, i)).toISOString(),
});

beforeEach(() => {
  db = new ZelvoraDatabase('gps-test');
  server = memoryBackend();
  online = true;
});
afterEach(() => db.delete());

describe('uploadGpsBuffer', () => {
  it('sends the actor’s points in batches of 100 and deletes what was accepted', async () => {
    await db.gpsBuffer.bulkPut([
      ...Array.from({ length: 230 }, (_, i) => point(i)),
      point(900, 'd2'),
      point(901, 'd1', 'company-2'),
    ]);
    server.onRpc('rpc_batch_gps_breadcrumbs', () => ({ data: { inserted: 1 }, error: null }));
    await createGpsUploader({ db, backend: server.backend, isBrowserOnline: () => online })(
      'company-1',
      false,
      'd1',
    );
    const batches = server.calls.map((call) => (call.args.p_points as GpsPoint[]).length);
    expect(batches).toEqual([100, 100, 30]);
    expect(server.calls[0]?.args.p_points).toContainEqual(point(0));
    expect((await db.gpsBuffer.toArray()).map((row) => row.id)).toEqual(['g0900', 'g0901']);
  });

  it('keeps the points when the server refuses them or the client is offline', async () => {
    await db.gpsBuffer.bulkPut([point(1), point(2)]);
    server.onRpc('rpc_batch_gps_breadcrumbs', () => ({ data: null, error: { message: 'busy' } }));
    const upload = createGpsUploader({ db, backend: server.backend, isBrowserOnline: () => online });
    await upload('company-1', false, 'd1');
    await upload('company-1', true, 'd1');
    online = false;
    await upload('company-1', false, 'd1');
    expect(server.calls).toHaveLength(1);
    expect(await db.gpsBuffer.count()).toBe(2);
  });
});
