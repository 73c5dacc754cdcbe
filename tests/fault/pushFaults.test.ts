// A driver device pushes 300 changes through a proxy that loses, refuses and delays requests,
// going on and offline; afterwards every change reached the server exactly once.
import { createClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PUBLISHABLE_KEY } from '../../client/src/app/backend/settings';
import { createFailoverFetch } from '../../client/src/app/backend/failoverFetch';
import { createEndpointState } from '../../client/src/app/backend/preferredEndpoint';
import { invoiceFromRow, ZelvoraDatabase, type Invoice } from '../../client/src/core/store';
import { enqueueOutbox } from '../../client/src/core/sync/enqueueOutbox';
import { supabaseBackend } from '../../client/src/core/sync/supabaseBackend';
import { createSyncEngine } from '../../client/src/core/sync/syncEngine';
import { startBackend, type RunningBackend } from '../e2e/backend';
import { seededRandom, startFaultProxy, type FaultProxy } from './faultProxy';

const SEED = 20_261_218;
const MUTATIONS = 300;
const ATTEMPT_TIMEOUT_MS = 400;
const MAX_ROUNDS = 400;

let backend: RunningBackend;
let proxy: FaultProxy;

beforeAll(async () => {
  backend = await startBackend();
  proxy = await startFaultProxy({
    target: backend.origin,
    seed: SEED,
    shares: { drop_request: 0.07, drop_response: 0.07, unavailable: 0.07, delay: 0.05 },
    delayMs: ATTEMPT_TIMEOUT_MS + 300,
  });
}, 60_000);
afterAll(async () => {
  await proxy?.stop();
  await backend?.stop();
});

/** Node 20 has no WebSocket; this device opens no realtime channel. */
class NoRealtime {
  constructor() {
    throw new Error('realtime is not used by this suite');
  }
}

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
}

async function signIn(role: string, origin: string, fetchThrough?: typeof fetch) {
  const account = backend.accounts.find((candidate) => candidate.role === role);
  if (!account) throw new Error(`no demo ${role}`);
  const response = await fetch(`${backend.origin}/functions/v1/auth-login`, {
    method: 'POST',
    headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
    body: JSON.stringify({ identifier: account.username, password: account.password, portal: 'customer' }),
  });
  const login = (await response.json()) as {
    session: { access_token: string; refresh_token: string };
    user: { id: string };
    company: { id: string };
  };
  const client = createClient(origin, PUBLISHABLE_KEY, {
    auth: {
      storage: memoryStorage(),
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
    },
    realtime: { transport: NoRealtime as unknown as typeof WebSocket },
    ...(fetchThrough ? { global: { fetch: fetchThrough } } : {}),
  });
  const { error } = await client.auth.setSession(login.session);
  if (error) throw error;
  return { client, userId: login.user.id, companyId: login.company.id };
}

describe('pushing through a faulty network', () => {
  it('applies each of 300 changes exactly once and leaves the server consistent', async () => {
    const manager = await signIn('manager', backend.origin);
    proxy.setFaulty(false);
    const failover = createFailoverFetch({
      endpoints: createEndpointState({
        endpoints: [proxy.origin],
        session: undefined,
        local: undefined,
        now: Date.now,
      }),
      proxy: '',
      fetch: (input, init) => fetch(input, init),
      timeoutForPath: () => ATTEMPT_TIMEOUT_MS,
    });
    const driver = await signIn('driver', proxy.origin, failover);
    const { data: customers } = await manager.client
      .from('customers')
      .select('*')
      .eq('assigned_driver_id', driver.userId)
      .eq('currency', 'SYP')
      .limit(1);
    const { data: products } = await manager.client
      .from('products')
      .select('*')
      .eq('is_active', true)
      .eq('sale_mode', 'unit')
      .limit(1);
    const customer = customers?.[0] as { id: string; balance_minor: number };
    const product = products?.[0] as { id: string; pieces_per_carton: number; warehouse_base_pieces: number };
    expect(customer && product).toBeTruthy();
    // The invoices below state 1000 a carton: the catalogue is set to that, since the server
    // holds a driver's stated prices against it.
    const { error: unpriced } = await manager.client
      .from('products')
      .update({ carton_price_minor: 1000, base_currency: 'SYP' })
      .eq('id', product.id);
    expect(unpriced).toBeNull();

    // Time runs faster on the device than on the wall, so every retry delay has passed by the next round.
    let skewMs = 0;
    const now = () => Date.now() + skewMs;
    let online = true;
    const db = new ZelvoraDatabase('fault-suite');
    const engine = createSyncEngine({
      db,
      backend: supabaseBackend(
        driver.client,
        async () => (await driver.client.auth.getSession()).data.session?.access_token ?? null,
      ),
      now,
      isBrowserOnline: () => online,
      readSupportView: () => null,
    });

    const random = seededRandom(SEED + 1);
    const expected = {
      expenses: [] as string[],
      vouchers: [] as string[],
      invoices: [] as string[],
      balance: 0,
    };
    async function enqueueChange(index: number) {
      const id = `fault-${index}`;
      const base = { companyId: driver.companyId, actorUserId: driver.userId, entityId: id };
      if (index % 6 === 0) {
        const cartons = 1 + (index % 3);
        const paid = index % 4 === 0 ? 500 : 0;
        const invoice: Invoice = {
          ...invoiceFromRow({ id, company_id: driver.companyId, invoice_number: 1000 + index }),
          driverId: driver.userId,
          customerId: customer.id,
          currency: 'SYP',
          exchangeRateAtSale: 11_500,
          lines: [
            {
              id: `${id}-l1`,
              productId: product.id,
              productName: 'x',
              unit: 'carton',
              piecesPerCarton: product.pieces_per_carton,
              quantity: cartons,
              basePieces: cartons * product.pieces_per_carton,
              officialUnitPriceMinor: 1000,
              soldUnitPriceMinor: 1000,
              lineTotalMinor: cartons * 1000,
              isPriceOverridden: false,
              isBonusFree: false,
            },
          ],
          grossSalesMinor: cartons * 1000,
          netTotalMinor: cartons * 1000,
          previousBalanceMinor: customer.balance_minor + expected.balance,
          totalBalanceBeforePaymentMinor: customer.balance_minor + expected.balance + cartons * 1000,
          paidMinor: paid,
          newBalanceDueMinor: customer.balance_minor + expected.balance + cartons * 1000 - paid,
          syncState: 'offline_saved',
        };
        await db.transaction('rw', [db.invoices, db.outbox], async () => {
          await db.invoices.put(invoice);
          await enqueueOutbox(
            db,
            { ...base, entityType: 'invoice', customerId: customer.id, payload: invoice },
            now,
          );
        });
        expected.invoices.push(id);
        expected.balance += cartons * 1000 - paid;
      } else if (index % 3 === 0) {
        const payload = {
          id,
          customerId: customer.id,
          currency: 'SYP',
          amountMinor: 100 + index,
          source: 'driver',
        };
        await db.transaction('rw', db.outbox, () =>
          enqueueOutbox(db, { ...base, entityType: 'driver_voucher', customerId: customer.id, payload }, now),
        );
        expected.vouchers.push(id);
        expected.balance -= 100 + index;
      } else {
        const payload = {
          id,
          driverId: driver.userId,
          category: 'fuel',
          description: `وقود ${index}`,
          currency: 'SYP',
          amountMinor: 50 + index,
        };
        await db.transaction('rw', db.outbox, () =>
          enqueueOutbox(db, { ...base, entityType: 'expense', payload }, now),
        );
        expected.expenses.push(id);
      }
    }

    proxy.setFaulty(true);
    let made = 0;
    let rounds = 0;
    let offlineRounds = 0;
    while ((made < MUTATIONS || (await db.outbox.count()) > 0) && rounds < MAX_ROUNDS) {
      rounds += 1;
      const batch = Math.min(MUTATIONS - made, Math.floor(random() * 25));
      for (let i = 0; i < batch; i += 1) await enqueueChange((made += 1));
      online = made >= MUTATIONS || random() > 0.3;
      if (!online) offlineRounds += 1;
      await engine.pushOutbox(!online, { activeCompanyId: driver.companyId, actorUserId: driver.userId });
      skewMs += 40_000;
    }

    const left = await db.outbox.toArray();
    expect(left.map((entry) => `${entry.entityType}: ${entry.lastError ?? ''}`)).toEqual([]);
    const read = async (table: string, ids: string[]) => {
      const { data, error } = await manager.client.from(table).select('id').in('id', ids);
      expect(error).toBeNull();
      return (data ?? []).map((row: { id: string }) => row.id).sort();
    };
    expect(await read('driver_expenses', expected.expenses)).toEqual([...expected.expenses].sort());
    expect(await read('payment_vouchers', expected.vouchers)).toEqual([...expected.vouchers].sort());
    expect(await read('invoices', expected.invoices)).toEqual([...expected.invoices].sort());

    const { data: after } = await manager.client
      .from('customers')
      .select('balance_minor')
      .eq('id', customer.id)
      .single();
    expect((after as { balance_minor: number }).balance_minor).toBe(
      customer.balance_minor + expected.balance,
    );

    const { data: numbers } = await manager.client
      .from('invoices')
      .select('id, invoice_number')
      .in('id', expected.invoices);
    const local = await db.invoices.bulkGet(expected.invoices);
    for (const row of (numbers ?? []) as { id: string; invoice_number: number }[]) {
      expect(local.find((invoice) => invoice?.id === row.id)).toMatchObject({
        invoiceNumber: row.invoice_number,
        syncState: 'synced',
      });
    }
    const check = await backend.check();
    expect(check.output).not.toMatch(/violation|mismatch/i);
    expect(check.ok).toBe(true);
    console.info(
      `fault run: ${MUTATIONS} changes in ${rounds} rounds (${offlineRounds} offline); proxy ${JSON.stringify(proxy.counts)}`,
    );
    await db.delete();
  }, 300_000);
});
