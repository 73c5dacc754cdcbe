// Realtime through the real client library: broadcasts stay inside a company, and an
// accepted invoice is announced to the company's database-change subscribers.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { PASSWORD, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let managerA;
let driverA;
let managerB;
let companyA;
let companyB;

const live = { realtimeTransport: WebSocket };

beforeAll(async () => {
  backend = await startBackend({ companies: 2 });
  const [managerAccount, driverAccount] = backend.companies[0];
  managerA = await signIn(backend.url, managerAccount.username, PASSWORD, live);
  driverA = await signIn(backend.url, driverAccount.username, PASSWORD, live);
  managerB = await signIn(backend.url, backend.companies[1][0].username, PASSWORD, live);
  companyA = managerA.login.company.id;
  companyB = managerB.login.company.id;
});
afterAll(async () => {
  for (const session of [managerA, driverA, managerB]) await session?.client.removeAllChannels();
  backend?.stop();
});

// Subscribes and answers the first final status: "SUBSCRIBED", "CHANNEL_ERROR" or "TIMED_OUT".
function subscribe(channel) {
  return new Promise((resolve) => {
    channel.subscribe((status) => {
      if (status !== 'CLOSED') resolve(status);
    });
  });
}

// Collects a channel's broadcasts and lets a test wait for one that matches.
function inbox(channel) {
  const messages = [];
  const waiters = [];
  channel.on('broadcast', { event: '*' }, (message) => {
    messages.push(message);
    for (const waiter of waiters.splice(0)) {
      if (waiter.matches(message)) waiter.resolve(message);
      else waiters.push(waiter);
    }
  });
  return {
    messages,
    next: (matches) =>
      new Promise((resolve) => {
        const found = messages.find(matches);
        if (found) resolve(found);
        else waiters.push({ matches, resolve });
      }),
  };
}

describe('broadcasts', () => {
  it('reach the members of one company and nobody else', async () => {
    const topic = `company_control:${companyA}`;
    const sender = driverA.client.channel(topic);
    const receiverChannel = managerA.client.channel(topic);
    const receiver = inbox(receiverChannel);
    const ownChannel = managerB.client.channel(`company_control:${companyB}`, {
      config: { broadcast: { self: true } },
    });
    const outsider = inbox(ownChannel);
    const intruderChannel = managerB.client.channel(topic);
    const intruder = inbox(intruderChannel);

    expect(await subscribe(sender)).toBe('SUBSCRIBED');
    expect(await subscribe(receiverChannel)).toBe('SUBSCRIBED');
    expect(await subscribe(ownChannel)).toBe('SUBSCRIBED');
    expect(await subscribe(intruderChannel)).toBe('CHANNEL_ERROR');

    await sender.send({ type: 'broadcast', event: 'DATA_UPDATED', payload: { ts: 17 } });
    const heard = await receiver.next((m) => m.event === 'DATA_UPDATED');
    expect(heard.payload).toEqual({ ts: 17 });

    const back = inbox(sender);
    await receiverChannel.send({
      type: 'broadcast',
      event: 'DRIVER_GPS',
      payload: { driverId: 'x', lat: 32.7, lng: 36.6 },
    });
    expect((await back.next((m) => m.event === 'DRIVER_GPS')).payload).toMatchObject({ lat: 32.7 });

    // The other company's own echo comes after everything sent before it, so by then any
    // leaked message would already be there.
    await ownChannel.send({ type: 'broadcast', event: 'DATA_UPDATED', payload: { ts: 99 } });
    await outsider.next((m) => m.payload?.ts === 99);
    expect(outsider.messages.map((m) => m.payload)).toEqual([{ ts: 99 }]);
    expect(intruder.messages).toEqual([]);
  });
});

describe('database changes', () => {
  it('announce an accepted invoice to its company', async () => {
    const changes = [];
    let announce;
    const announced = new Promise((resolve) => {
      announce = resolve;
    });
    const channel = managerA.client
      .channel(`zv_db_${companyA}`)
      .on(
        'postgres_changes',
        { event: '*', schema: 'public', table: 'invoices', filter: `company_id=eq.${companyA}` },
        (change) => {
          changes.push(change);
          announce(change);
        },
      );
    expect(await subscribe(channel)).toBe('SUBSCRIBED');
    const foreign = managerB.client
      .channel(`zv_db_${companyA}`)
      .on(
        'postgres_changes',
        { event: '*', schema: 'public', table: 'invoices', filter: `company_id=eq.${companyA}` },
        () => {},
      );
    expect(await subscribe(foreign)).toBe('CHANNEL_ERROR');

    const { data: customers } = await driverA.client
      .from('customers')
      .select('*')
      .eq('assigned_driver_id', driverA.login.user.id)
      .eq('currency', 'SYP')
      .limit(1);
    const { data: products } = await managerA.client
      .from('products')
      .select('*')
      .eq('is_active', true)
      .eq('sale_mode', 'unit')
      .limit(1);
    const [customer] = customers;
    const [product] = products;
    const id = `inv-rt-${Date.now().toString(36)}`;
    const per = product.pieces_per_carton;
    const { data, error } = await driverA.client.rpc('apply_outbox_mutation_v1', {
      p_mutation_id: `m-${id}`,
      p_company_id: companyA,
      p_entity_type: 'invoice',
      p_entity_id: id,
      p_payload: {
        id,
        companyId: companyA,
        driverId: driverA.login.user.id,
        customerId: customer.id,
        currency: 'SYP',
        exchangeRateAtSale: 11500,
        lines: [
          {
            id: `${id}-l1`,
            productId: product.id,
            unit: 'carton',
            piecesPerCarton: per,
            quantity: 1,
            basePieces: per,
            officialUnitPriceMinor: 1000,
            soldUnitPriceMinor: 1000,
            lineTotalMinor: 1000,
            isPriceOverridden: false,
            isBonusFree: false,
          },
        ],
        returns: [],
        grossSalesMinor: 1000,
        returnsTotalMinor: 0,
        netTotalMinor: 1000,
        paidMinor: 0,
        status: 'posted',
      },
    });
    expect(error).toBeNull();
    expect(data.ok).toBe(true);

    const change = await announced;
    expect(change).toMatchObject({ schema: 'public', table: 'invoices', eventType: 'INSERT' });
    expect(change.new).toMatchObject({ id, company_id: companyA });
    expect(changes).toHaveLength(1);
  });
});
