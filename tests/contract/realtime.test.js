// Realtime through the real client library: broadcasts stay inside a company, and an
// accepted invoice is announced to those of its company who may read it. Below the library:
// frames outside the protocol end their own connection only, and upgrades are admitted only
// with the key, from a program or a page of this machine.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { PASSWORD, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';
import { join, openRealtime, timedGet } from './support/raw.js';

let backend;
let managerA;
let driverA;
let colleagueA; // another driver of company A
let managerB;
let companyA;
let companyB;

const live = { realtimeTransport: WebSocket };

beforeAll(async () => {
  backend = await startBackend({ companies: 2 });
  const [managerAccount, driverAccount, colleagueAccount] = backend.companies[0];
  managerA = await signIn(backend.url, managerAccount.username, PASSWORD, live);
  driverA = await signIn(backend.url, driverAccount.username, PASSWORD, live);
  colleagueA = await signIn(backend.url, colleagueAccount.username, PASSWORD, live);
  managerB = await signIn(backend.url, backend.companies[1][0].username, PASSWORD, live);
  companyA = managerA.login.company.id;
  companyB = managerB.login.company.id;
});
afterAll(async () => {
  for (const session of [managerA, driverA, colleagueA, managerB]) {
    await session?.client.removeAllChannels();
  }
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

// A driver's sale of one carton at the catalogue's price, to one of the driver's shops.
async function sellOneCarton(seller) {
  const { data: customers } = await seller.client
    .from('customers')
    .select('*')
    .eq('assigned_driver_id', seller.login.user.id)
    .eq('currency', 'SYP')
    .limit(1);
  const { data: products } = await managerA.client
    .from('products')
    .select('*')
    .eq('is_active', true)
    .eq('sale_mode', 'unit')
    .eq('base_currency', 'SYP')
    .limit(1);
  const [customer] = customers;
  const [product] = products;
  const id = `inv-rt-${seller.login.user.id.slice(-4)}-${Date.now().toString(36)}`;
  const per = product.pieces_per_carton;
  const price = product.carton_price_minor;
  const { data, error } = await seller.client.rpc('apply_outbox_mutation_v1', {
    p_mutation_id: `m-${id}`,
    p_company_id: companyA,
    p_entity_type: 'invoice',
    p_entity_id: id,
    p_payload: {
      id,
      companyId: companyA,
      driverId: seller.login.user.id,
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
          officialUnitPriceMinor: price,
          soldUnitPriceMinor: price,
          lineTotalMinor: price,
          isPriceOverridden: false,
          isBonusFree: false,
        },
      ],
      returns: [],
      grossSalesMinor: price,
      returnsTotalMinor: 0,
      netTotalMinor: price,
      paidMinor: 0,
      status: 'posted',
    },
  });
  expect(error).toBeNull();
  expect(data.ok).toBe(true);
  return id;
}

// The company's invoice changes as one session hears them.
function invoiceChanges(session) {
  const changes = [];
  const waiters = [];
  const channel = session.client
    .channel(`zv_db_${companyA}`)
    .on(
      'postgres_changes',
      { event: '*', schema: 'public', table: 'invoices', filter: `company_id=eq.${companyA}` },
      (change) => {
        changes.push(change);
        for (const waiter of waiters.splice(0)) {
          if (waiter.matches(change)) waiter.resolve(change);
          else waiters.push(waiter);
        }
      },
    );
  return {
    channel,
    changes,
    next: (matches) =>
      new Promise((resolve) => {
        const found = changes.find(matches);
        if (found) resolve(found);
        else waiters.push({ matches, resolve });
      }),
  };
}

describe('database changes', () => {
  it('announce an accepted invoice to its company, and to no driver it is not for', async () => {
    const manager = invoiceChanges(managerA);
    const colleague = invoiceChanges(colleagueA);
    expect(await subscribe(manager.channel)).toBe('SUBSCRIBED');
    expect(await subscribe(colleague.channel)).toBe('SUBSCRIBED');
    const foreign = managerB.client
      .channel(`zv_db_${companyA}`)
      .on(
        'postgres_changes',
        { event: '*', schema: 'public', table: 'invoices', filter: `company_id=eq.${companyA}` },
        () => {},
      );
    expect(await subscribe(foreign)).toBe('CHANNEL_ERROR');

    const id = await sellOneCarton(driverA);
    const change = await manager.next((c) => c.new.id === id);
    expect(change).toMatchObject({ schema: 'public', table: 'invoices', eventType: 'INSERT' });
    expect(change.new).toMatchObject({ id, company_id: companyA });
    expect(manager.changes).toHaveLength(1);

    // The colleague's own sale comes after: by then the first would have been heard.
    const own = await sellOneCarton(colleagueA);
    await colleague.next((c) => c.new.id === own);
    expect(colleague.changes.map((c) => c.new.id)).toEqual([own]);
  });
});

// One frame that is not a message of the protocol ends at most its own connection.
describe('frames outside the protocol', () => {
  async function expectServing() {
    expect((await timedGet(backend.url, '/auth/v1/health')).status).toBe(200);
  }

  it('a binary frame whose topic is not UTF-8, sent with no token', async () => {
    const opened = await openRealtime(backend.url);
    expect(opened.status).toBe(101);
    const topic = Buffer.concat([Buffer.from('realtime:'), Buffer.from([0xff, 0xfe])]);
    const header = Buffer.from([3, 1, 1, topic.length, 1, 0, 1]);
    opened.socket.ws.send(Buffer.concat([header, Buffer.from('13'), topic, Buffer.from('E{}')]));
    expect(await opened.socket.closed).toBe(1008);
    await expectServing();
  });

  it.each([
    ['"x"', 'x'],
    ['{broadcast: 1}', { broadcast: 1 }],
    ['{broadcast: {self: "yes"}}', { broadcast: { self: 'yes' } }],
  ])('a join whose config is %s is refused', async (name, config) => {
    const opened = await openRealtime(backend.url);
    expect(opened.status).toBe(101);
    const topic = `company_control:${companyA}`;
    const token = driverA.login.session.access_token;
    expect(await join(opened.socket, topic, token, config)).toBe('error');
    expect(await join(opened.socket, topic, token, {}, 'j2')).toBe('ok');
    opened.socket.ws.close();
    await expectServing();
  });

  it('a broadcast nested 400,000 levels deep', async () => {
    const opened = await openRealtime(backend.url);
    const topic = `company_control:${companyA}`;
    const token = driverA.login.session.access_token;
    expect(await join(opened.socket, topic, token, { broadcast: { self: true } })).toBe('ok');
    const deep = `${'['.repeat(400_000)}${']'.repeat(400_000)}`;
    opened.socket.ws.send(
      `["j1","b1","realtime:${topic}","broadcast",{"type":"broadcast","event":"E","payload":${deep}}]`,
    );
    expect(await opened.socket.closed).toBe(1008);
    await expectServing();
  });
});

describe('upgrades', () => {
  it.each([
    ['no key', 401, { key: null }],
    ['a wrong key', 401, { key: 'sb_publishable_wrong' }],
    ['a page on another site', 403, { origin: 'https://rebound.example' }],
    ['a page of the host', 101, { origin: 'http://127.0.0.1:47821' }],
    ['a page of a local server by name', 101, { origin: 'http://localhost:5173' }],
    ['a program, which sends no origin', 101, {}],
  ])('with %s answer %i', async (name, status, options) => {
    const opened = await openRealtime(backend.url, options);
    expect(opened.status).toBe(status);
    opened.socket?.ws.close();
  });
});
