import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { invoiceFromRow, settlementFromRow, ZelvoraDatabase, type OutboxEntry } from '../store';
import type { SupportView } from '../rules/supportView';
import type { Row } from './backendPort';
import { createPushCoordinator } from './pushCoordinator';
import { APPLY_MUTATION, pushOutboxPass, type PushDeps } from './pushPass';
import { memoryBackend, type MemoryBackend } from './testing/memoryBackend';
import { outboxEntry } from './testing/outboxFixture';

const NOW = Date.parse('2025-03-01T09:00:00.000Z');
let db: ZelvoraDatabase;
let server: MemoryBackend;
let announced: string[];
let online: boolean;
let supportView: SupportView | null;

function deps(): PushDeps {
  return {
    db,
    backend: server.backend,
    now: () => NOW,
    isBrowserOnline: () => online,
    readSupportView: () => supportView,
    announceDataUpdated: (companyId) => announced.push(companyId),
  };
}

/** The server applies every mutation, except where `answer` scripts another reply. */
function acceptAll(
  answer: (
    args: Row,
  ) => { data: unknown; error: null | { message?: string; code?: string } } | undefined = () => undefined,
) {
  server.onRpc(APPLY_MUTATION, (args) => answer(args) ?? { data: { ok: true }, error: null });
}

const sentIds = () =>
  server.calls.filter((call) => call.name === APPLY_MUTATION).map((call) => call.args.p_entity_id);

beforeEach(() => {
  db = new ZelvoraDatabase('push-test');
  server = memoryBackend({ userId: 'driver-1' });
  announced = [];
  online = true;
  supportView = null;
});
afterEach(() => db.delete());

async function store(...entries: OutboxEntry[]) {
  await db.outbox.bulkPut(entries);
  return entries;
}

describe('pushOutboxPass', () => {
  it('sends entries in creation order with the procedure’s parameters and empties the outbox', async () => {
    const [first, second] = await store(
      outboxEntry({ entityType: 'expense', payload: { amountMinor: 5_000 } }),
      outboxEntry({ entityType: 'driver_voucher', customerId: 'c1', payload: { amountMinor: 1 } }),
    );
    acceptAll();
    const result = await pushOutboxPass(deps(), false);
    expect(result).toEqual({ flushed: 2, remaining: 0, permanentFailed: 0, state: 'synced', reached: true });
    expect(server.calls.map((call) => call.args)).toEqual([
      {
        p_mutation_id: first!.id,
        p_company_id: 'company-1',
        p_entity_type: 'expense',
        p_entity_id: first!.entityId,
        p_payload: { amountMinor: 5_000 },
      },
      expect.objectContaining({ p_mutation_id: second!.id, p_entity_type: 'driver_voucher' }),
    ]);
    expect(announced).toEqual(['company-1']);
  });

  it('takes the server’s invoice number, reading it back when only a repeat was reported', async () => {
    await db.invoices.bulkPut([
      {
        ...invoiceFromRow({ id: 'inv-a', company_id: 'company-1', invoice_number: 1001 }),
        syncState: 'offline_saved',
      },
      {
        ...invoiceFromRow({ id: 'inv-b', company_id: 'company-1', invoice_number: 1002 }),
        syncState: 'offline_saved',
      },
    ]);
    await store(
      outboxEntry({ entityType: 'invoice', entityId: 'inv-a', payload: { id: 'inv-a' } }),
      outboxEntry({ entityType: 'invoice', entityId: 'inv-b', payload: { id: 'inv-b' } }),
    );
    server.setTable('invoices', [{ id: 'inv-b', company_id: 'company-1', invoice_number: 2077 }]);
    acceptAll((args) =>
      args.p_entity_id === 'inv-a'
        ? { data: { invoice_number: 2076 }, error: null }
        : { data: { already_processed: true }, error: null },
    );
    await pushOutboxPass(deps(), false);
    const [a, b] = await db.invoices.bulkGet(['inv-a', 'inv-b']);
    expect([a?.invoiceNumber, a?.syncState, b?.invoiceNumber, b?.syncState]).toEqual([
      2076,
      'synced',
      2077,
      'synced',
    ]);
  });

  it('sends nothing offline, under the simulated-offline switch or in a read-only support view', async () => {
    await store(outboxEntry({ entityType: 'expense' }));
    acceptAll();
    online = false;
    expect((await pushOutboxPass(deps(), false)).state).toBe('offline_saved');
    online = true;
    expect((await pushOutboxPass(deps(), true)).state).toBe('offline_saved');
    supportView = { active: true, sessionId: 's', targetUserId: 'driver-1', readOnly: true };
    expect((await pushOutboxPass(deps(), false)).flushed).toBe(0);
    expect(server.calls).toEqual([]);
  });

  it('leaves entries of another user and another company for their owners', async () => {
    await store(
      outboxEntry({ entityType: 'expense', actorUserId: 'driver-2' }),
      outboxEntry({ entityType: 'expense', companyId: 'company-2' }),
      outboxEntry({ entityType: 'expense', entityId: 'mine' }),
    );
    acceptAll();
    const result = await pushOutboxPass(deps(), false, { activeCompanyId: 'company-1' });
    expect(sentIds()).toEqual(['mine']);
    expect(result).toMatchObject({ flushed: 1, remaining: 2 });
  });

  it('holds back the invoice and the route day of a customer whose creation failed', async () => {
    await store(
      outboxEntry({ entityType: 'customer', entityId: 'new-shop', actorUserId: 'driver-1' }),
      outboxEntry({
        entityType: 'invoice',
        entityId: 'inv-1',
        customerId: 'new-shop',
        payload: { customerId: 'new-shop' },
      }),
      outboxEntry({
        entityType: 'weekly_route_day',
        entityId: 'driver-1',
        payload: {
          driverId: 'driver-1',
          weekday: 2,
          stops: [{ id: 's', customerId: 'new-shop', position: 0 }],
        },
      }),
      outboxEntry({
        entityType: 'update_customer_gps',
        entityId: 'new-shop',
        payload: { lat: 32.7, lng: 36.5 },
      }),
      outboxEntry({ entityType: 'expense', entityId: 'unrelated' }),
    );
    acceptAll((args) =>
      args.p_entity_type === 'customer'
        ? { data: null, error: { message: 'connection reset', code: '08006' } }
        : undefined,
    );
    const result = await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual(['new-shop', 'unrelated']);
    expect(result).toMatchObject({ flushed: 1, remaining: 4, state: 'offline_saved' });
    const failed = (await db.outbox.where('entityType').equals('customer').first())!;
    expect(failed).toMatchObject({ attempts: 1, nextRetryAt: NOW + 2_000, lastError: 'connection reset' });
  });

  it('holds back products of a held-back group and stock of a held-back product', async () => {
    await store(
      outboxEntry({ entityType: 'product_group', entityId: 'g1', permanentFailure: true, attempts: 1 }),
      outboxEntry({ entityType: 'product', entityId: 'p1', payload: { group_id: 'g1' } }),
      outboxEntry({
        entityType: 'adjust_product_stock',
        entityId: 'p1',
        payload: { warehouseBasePieces: 3 },
      }),
      outboxEntry({
        entityType: 'invoice',
        entityId: 'inv',
        customerId: 'c',
        payload: { lines: [{ productId: 'p1' }], returns: [] },
      }),
    );
    acceptAll();
    await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual([]);
  });

  it('stops the pass after a sign-in failure and refreshes the session', async () => {
    await store(
      outboxEntry({ entityType: 'expense', entityId: 'e1' }),
      outboxEntry({ entityType: 'expense', entityId: 'e2' }),
    );
    acceptAll(() => ({ data: null, error: { message: 'JWT expired', code: 'PGRST301' } }));
    const result = await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual(['e1']);
    expect(server.refreshes()).toBe(1);
    expect(result).toMatchObject({ flushed: 0, remaining: 2 });
    expect(await db.outbox.orderBy('id').first()).toMatchObject({
      attempts: 1,
      nextRetryAt: NOW + 2_000,
      lastError: 'JWT expired',
    });
  });

  it('pauses on a repair-session error without counting an attempt', async () => {
    await store(
      outboxEntry({ entityType: 'expense', entityId: 'e1' }),
      outboxEntry({ entityType: 'expense', entityId: 'e2' }),
    );
    acceptAll(() => ({ data: null, error: { message: '', code: 'REPAIR_SESSION_REQUIRED' } }));
    await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual(['e1']);
    expect(await db.outbox.orderBy('id').first()).toMatchObject({
      attempts: 0,
      nextRetryAt: NOW + 30_000,
      lastError: 'REPAIR_SESSION_REQUIRED',
    });
  });

  it('marks a rejected settlement for attention, goes on, and retries it only when asked', async () => {
    await db.settlements.put({
      ...settlementFromRow({ id: 'st1', company_id: 'company-1' }),
      syncState: 'offline_saved',
    });
    await store(
      outboxEntry({ entityType: 'submit_settlement', entityId: 'st1' }),
      outboxEntry({ entityType: 'approve_settlement', entityId: 'st1', payload: { settlementId: 'st1' } }),
      outboxEntry({ entityType: 'expense', entityId: 'e1' }),
    );
    let reject = true;
    acceptAll((args) =>
      reject && args.p_entity_type === 'submit_settlement'
        ? { data: null, error: { message: 'VALIDATION_ERROR: handed amount', code: 'P0001' } }
        : undefined,
    );
    const first = await pushOutboxPass(deps(), false);
    expect(first).toMatchObject({ flushed: 1, remaining: 2, permanentFailed: 1, state: 'needs_attention' });
    expect((await db.settlements.get('st1'))?.syncState).toBe('needs_attention');

    server.calls.length = 0;
    expect((await pushOutboxPass(deps(), false)).flushed).toBe(0);
    expect(sentIds()).toEqual([]);

    reject = false;
    expect(await pushOutboxPass(deps(), false, { forceRetryAll: true })).toMatchObject({
      flushed: 2,
      state: 'synced',
    });
    expect((await db.settlements.get('st1'))?.syncState).toBe('synced');
  });

  it('marks a corrupt entry without sending it and holds back its customer', async () => {
    await store(
      { ...outboxEntry({ entityType: 'driver_voucher', customerId: 'c1' }), payloadJson: '{"amount' },
      outboxEntry({ entityType: 'invoice', entityId: 'inv', customerId: 'c1' }),
    );
    acceptAll();
    const result = await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual([]);
    expect(result).toMatchObject({ permanentFailed: 1, state: 'needs_attention' });
    expect(await db.outbox.orderBy('id').first()).toMatchObject({
      lastError: 'CORRUPT_OUTBOX_JSON',
      permanentFailure: true,
      attempts: 1,
    });
  });

  it('skips entries whose retry time has not come', async () => {
    await store(outboxEntry({ entityType: 'expense', entityId: 'later', nextRetryAt: NOW + 1 }));
    acceptAll();
    await pushOutboxPass(deps(), false);
    expect(sentIds()).toEqual([]);
    await pushOutboxPass(deps(), false, { forceRetryAll: true });
    expect(sentIds()).toEqual(['later']);
  });

  it.each([
    ['a refused connection', { message: 'TypeError: Failed to fetch' }, false],
    ['a timed-out attempt', { message: 'TimeoutError: ENDPOINT_TIMEOUT' }, false],
    ['a refusal the server answered', { message: 'CURRENCY_MISMATCH', code: 'P0001' }, true],
    ['a database conflict', { message: 'could not serialize', code: '40001' }, true],
  ])('tells whether the server answered after %s', async (_name, error, reached) => {
    await store(outboxEntry({ entityType: 'expense', entityId: 'e1' }));
    server.onRpc(APPLY_MUTATION, () => ({ data: null, error }));
    const result = await pushOutboxPass(deps(), false);
    expect(result.reached).toBe(reached);
    expect(result.remaining).toBe(1);
  });

  it('says nothing about the server when nothing was tried', async () => {
    const result = await pushOutboxPass(deps(), false);
    expect(result).not.toHaveProperty('reached');
  });
});

describe('createPushCoordinator', () => {
  it('answers concurrent requests with the running push and runs at most three follow-ups', async () => {
    const passes: boolean[] = [];
    let release: () => void = () => undefined;
    const coordinator = createPushCoordinator(async (_offline, options) => {
      passes.push(options.forceRetryAll === true);
      if (passes.length === 1) await new Promise<void>((resolve) => (release = resolve));
      return { flushed: 1, remaining: 0, permanentFailed: 0, state: 'synced' };
    });
    const first = coordinator.pushOutbox(false);
    const merged = [
      coordinator.pushOutbox(false, true),
      coordinator.pushOutbox(false),
      coordinator.pushOutbox(false),
    ];
    release();
    const results = await Promise.all([first, ...merged]);
    expect(passes).toEqual([false, true]);
    expect(results.every((result) => result === results[0])).toBe(true);
    expect(results[0]?.flushed).toBe(2);
  });

  it('counts the server as reached when any merged pass had an answer', async () => {
    let release: () => void = () => undefined;
    let pass = 0;
    const coordinator = createPushCoordinator(async () => {
      pass += 1;
      if (pass === 1) {
        await new Promise<void>((resolve) => (release = resolve));
        return { flushed: 1, remaining: 0, permanentFailed: 0, state: 'synced', reached: true };
      }
      return { flushed: 0, remaining: 0, permanentFailed: 0, state: 'synced' };
    });
    const first = coordinator.pushOutbox(false);
    void coordinator.pushOutbox(false);
    release();
    expect((await first).reached).toBe(true);
  });

  it('stops waiting for a push that never ends once the limit passes', async () => {
    const coordinator = createPushCoordinator(() => new Promise(() => undefined));
    void coordinator.pushOutbox(false);
    await expect(coordinator.waitForRunningPush(30)).resolves.toBeUndefined();
  });
});
