// GPS batches: stored once per point, dated by the business day, moving the driver's
// last position.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let manager;
let driver;
let companyId;

beforeAll(async () => {
  backend = await startBackend();
  manager = await signIn(backend.url, backend.companies[0][0].username, PASSWORD);
  driver = await signIn(backend.url, backend.companies[0][1].username, PASSWORD);
  companyId = driver.login.company.id;
});
afterAll(() => backend?.stop());

function point(id, recordedAt, lat, lng, extra = {}) {
  return {
    id,
    companyId,
    actorUserId: driver.login.user.id,
    lat,
    lng,
    accuracyM: 8,
    speedKmh: 32.5,
    headingDeg: 90,
    batteryPct: 77,
    recordedAt,
    ...extra,
  };
}

const POINTS = () => [
  point('pt-1', '2025-03-01T22:30:00.000Z', 32.7089, 36.5695),
  point('pt-2', '2025-03-01T22:31:00.000Z', 32.711, 36.5712),
  point('pt-3', '2025-03-01T22:29:00.000Z', 32.7075, 36.568),
];

describe('rpc_batch_gps_breadcrumbs', () => {
  it('stores a batch sent twice only once', async () => {
    const first = await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: POINTS(),
    });
    expect(first.error).toBeNull();
    expect(first.data).toEqual({ inserted: 3, duplicates: 0, rejected: 0 });
    const again = await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: POINTS(),
    });
    expect(again.data).toEqual({ inserted: 0, duplicates: 3, rejected: 0 });

    const { data, error } = await manager.client
      .from('gps_breadcrumbs')
      .select('id, lat, lng, recorded_at, trip_date')
      .eq('company_id', companyId)
      .eq('driver_id', driver.login.user.id)
      .eq('trip_date', '2025-03-02')
      .order('recorded_at', { ascending: true });
    expect(error).toBeNull();
    expect(data.map((row) => row.id)).toEqual(['pt-3', 'pt-1', 'pt-2']);
  });

  it('dates points by the business day in UTC+3', async () => {
    const { data } = await manager.client
      .from('gps_breadcrumbs')
      .select('id, trip_date')
      .in('id', ['pt-1', 'pt-3']);
    expect(data.every((row) => row.trip_date === '2025-03-02')).toBe(true);
  });

  it('moves the driver to the newest point and marks them online', async () => {
    const { data } = await manager.client
      .from('user_profiles')
      .select('*')
      .eq('id', driver.login.user.id)
      .single();
    expect(data).toMatchObject({ last_lat: 32.711, last_lng: 36.5712, is_online: true, offline_since: null });
    expect(data.last_gps_at).toBe('2025-03-01T22:31:00.000Z');
    expect(data.last_seen_at > '2025-03-02').toBe(true);

    // An older batch arriving late does not move the position back.
    await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: [point('pt-old', '2025-02-28T10:00:00Z', 32.5, 36.5)],
    });
    const { data: after } = await manager.client
      .from('user_profiles')
      .select('last_lat, last_gps_at')
      .eq('id', driver.login.user.id)
      .single();
    expect(after.last_lat).toBe(32.711);
  });

  it('counts bad points as rejected and stores the rest', async () => {
    const { data, error } = await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: [
        point('bad-zero', '2025-03-05T08:00:00Z', 0, 0),
        point('bad-range', '2025-03-05T08:00:00Z', 91, 36.5),
        point('bad-time', 'yesterday', 32.7, 36.5),
        point('bad-actor', '2025-03-05T08:00:00Z', 32.7, 36.5, { actorUserId: manager.login.user.id }),
        point('', '2025-03-05T08:00:00Z', 32.7, 36.5),
        'not a point',
        point('good', '2025-03-05T08:00:00Z', 32.7, 36.5),
      ],
    });
    expect(error).toBeNull();
    expect(data).toEqual({ inserted: 1, duplicates: 0, rejected: 6 });
  });

  it('refuses another company and a missing point list', async () => {
    const other = await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: 'another',
      p_points: POINTS(),
    });
    expect(other.status).toBe(403);
    const missing = await driver.client.rpc('rpc_batch_gps_breadcrumbs', { p_company_id: companyId });
    expect(missing.status).toBe(404);
    const notList = await driver.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: 5,
    });
    expect(notList.status).toBe(400);
    expect(notList.error.code).toBe('INVALID_MUTATION_FIELDS');
  });

  it('keeps the same point id of two drivers apart', async () => {
    const other = await signIn(backend.url, backend.companies[0][2].username, PASSWORD);
    const { data } = await other.client.rpc('rpc_batch_gps_breadcrumbs', {
      p_company_id: companyId,
      p_points: [{ ...point('pt-1', '2025-03-01T23:00:00Z', 32.6, 36.6), actorUserId: other.login.user.id }],
    });
    expect(data.inserted).toBe(1);
  });
});
