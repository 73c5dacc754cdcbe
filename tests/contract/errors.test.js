// Malformed and hostile requests: PostgREST-style errors, never SQL the server did not
// build, never a crash.
import { connect } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, startBackend } from './support/backend.js';
import { signIn } from './support/clients.js';

let backend;
let manager;
let companyId;

beforeAll(async () => {
  backend = await startBackend();
  manager = await signIn(backend.url, backend.companies[0][0].username, PASSWORD);
  companyId = manager.login.company.id;
});
afterAll(() => backend?.stop());

async function get(path, extraHeaders = {}) {
  const response = await fetch(`${backend.url}${path}`, {
    headers: {
      apikey: PUBLISHABLE_KEY,
      authorization: `Bearer ${manager.login.session.access_token}`,
      ...extraHeaders,
    },
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

async function customersStillThere() {
  const { count, error } = await manager.client.from('customers').select('*', { count: 'exact', head: true });
  expect(error).toBeNull();
  expect(count).toBe(80);
}

describe('malformed queries', () => {
  it.each([
    ['an unknown table', '/rest/v1/no_such_table?select=*', 404, 'PGRST205'],
    ['an unknown column in select', '/rest/v1/customers?select=id,bogus', 400, '42703'],
    ['an unknown filter column', '/rest/v1/customers?bogus=eq.1', 400, '42703'],
    ['a filter without operator', '/rest/v1/customers?id=foo', 400, 'PGRST100'],
    ['an unknown operator', '/rest/v1/customers?id=like.a%25', 400, 'PGRST100'],
    ['an unclosed list', '/rest/v1/customers?id=in.(a,b', 400, 'PGRST100'],
    ['a bad is value', '/rest/v1/customers?deleted_at=is.maybe', 400, 'PGRST100'],
    ['a non-number for an integer column', '/rest/v1/customers?balance_minor=gt.abc', 400, '22P02'],
    ['a non-instant for a time column', '/rest/v1/customers?updated_at=gte.yesterday', 400, '22P02'],
    ['a bad order direction', '/rest/v1/customers?order=name.sideways', 400, 'PGRST100'],
    ['an order on an unknown column', '/rest/v1/customers?order=bogus.asc', 400, '42703'],
    ['an unknown embedded resource', '/rest/v1/invoices?select=*,bogus(*)', 400, 'PGRST200'],
    ['a negative limit', '/rest/v1/customers?limit=-1', 400, 'PGRST100'],
    ['a logical filter', '/rest/v1/customers?or=(id.eq.1,id.eq.2)', 400, 'PGRST100'],
    ['a column cast', '/rest/v1/customers?select=balance_minor::text', 400, 'PGRST100'],
    ['a broken percent escape', '/rest/v1/customers?name=eq.%ZZ', 400, 'PGRST100'],
  ])('answers %s with a PostgREST error', async (_name, path, status, code) => {
    const answer = await get(path);
    expect(answer.status).toBe(status);
    expect(answer.body).toMatchObject({ code, details: null, hint: null });
    expect(typeof answer.body.message).toBe('string');
  });

  it('reports the same errors through the client library', async () => {
    const { error, status } = await manager.client.from('customers').select('id, nope');
    expect(status).toBe(400);
    expect(error.code).toBe('42703');
    const unknown = await manager.client.from('nope').select('*');
    expect(unknown.status).toBe(404);
    expect(unknown.error.code).toBe('PGRST205');
  });
});

describe('hostile input', () => {
  it('treats quotes and SQL in values as plain values', async () => {
    for (const value of ["x'; DROP TABLE customers; --", '" OR 1=1 --', "') OR ('1'='1"]) {
      const { data, error } = await manager.client.from('customers').select('id').eq('name', value);
      expect(error).toBeNull();
      expect(data).toEqual([]);
    }
    // The library quotes list members holding commas or parentheses, as these do.
    const listed = await manager.client
      .from('customers')
      .select('id')
      .in('id', ["x'), (1=1", 'a,b', "') OR ('1'='1"]);
    expect(listed.error).toBeNull();
    expect(listed.data).toEqual([]);
    await customersStillThere();
  });

  it.each([
    '/rest/v1/customers?select=id;DROP TABLE customers',
    '/rest/v1/customers?select=id)%20FROM%20credentials--',
    '/rest/v1/customers?name)%20OR%20(1=1=eq.x',
    '/rest/v1/customers?order=id;DELETE',
    '/rest/v1/credentials?select=*',
    '/rest/v1/sqlite_master?select=*',
  ])('refuses SQL in names: %s', async (path) => {
    const answer = await get(path);
    expect([400, 404]).toContain(answer.status);
    expect(answer.body.code).toMatch(/^(PGRST|42)/);
    await customersStillThere();
  });

  it('refuses bodies that are not the JSON expected', async () => {
    const headers = {
      apikey: PUBLISHABLE_KEY,
      authorization: `Bearer ${manager.login.session.access_token}`,
      'content-type': 'application/json',
    };
    const patch = await fetch(`${backend.url}/rest/v1/customers?id=eq.x`, {
      method: 'PATCH',
      headers,
      body: '{"name":',
    });
    expect(patch.status).toBe(400);
    expect((await patch.json()).code).toBe('PGRST102');
    const unknown = await fetch(`${backend.url}/rest/v1/products`, {
      method: 'POST',
      headers,
      body: JSON.stringify({ name: 'x', password_hash: 'y' }),
    });
    expect(unknown.status).toBe(400);
    expect((await unknown.json()).code).toBe('PGRST204');
    const wrongType = await fetch(`${backend.url}/rest/v1/products`, {
      method: 'POST',
      headers,
      body: JSON.stringify({ name: 'x', carton_price_minor: 'lots' }),
    });
    expect(wrongType.status).toBe(400);
    expect((await wrongType.json()).code).toBe('22P02');
  });

  it('refuses bodies nested deeper than any client writes, and keeps serving', async () => {
    const depth = 200_000;
    const response = await fetch(`${backend.url}/rest/v1/products`, {
      method: 'POST',
      headers: {
        apikey: PUBLISHABLE_KEY,
        authorization: `Bearer ${manager.login.session.access_token}`,
        'content-type': 'application/json',
      },
      body: `{"name":${'['.repeat(depth)}${']'.repeat(depth)}}`,
    });
    expect(response.status).toBe(400);
    expect((await response.json()).code).toBe('PGRST102');
    await customersStillThere();
  });

  it('refuses a body above the size limit', async () => {
    const response = await fetch(`${backend.url}/rest/v1/products`, {
      method: 'POST',
      headers: {
        apikey: PUBLISHABLE_KEY,
        authorization: `Bearer ${manager.login.session.access_token}`,
        'content-type': 'application/json',
      },
      body: JSON.stringify({ name: 'x'.repeat(5 * 1024 * 1024) }),
    });
    expect(response.status).toBe(413);
  });

  it('answers garbage on the socket with 400 and keeps serving', async () => {
    const reply = await new Promise((resolve, reject) => {
      const port = Number(new URL(backend.url).port);
      const socket = connect(port, '127.0.0.1', () => socket.write('NOT HTTP AT ALL\r\n\r\n'));
      let data = '';
      socket.on('data', (chunk) => {
        data += chunk;
      });
      socket.on('end', () => resolve(data));
      socket.on('error', reject);
    });
    expect(reply).toMatch(/^HTTP\/1\.1 400/);
    const health = await fetch(`${backend.url}/auth/v1/health`, { headers: { apikey: PUBLISHABLE_KEY } });
    expect(health.status).toBe(200);
  });
});

describe('generated queries', () => {
  // A fixed-seed generator, so that a failure repeats.
  function generator(seed) {
    let state = seed;
    return (n) => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return state % n;
    };
  }
  const pieces = [
    'select=',
    'select=*',
    'select=id,name',
    'invoice_lines(*)',
    'order=',
    'id.asc',
    '.desc',
    '.nullsfirst',
    'limit=',
    'offset=',
    '400',
    '-1',
    'company_id=',
    'eq.',
    'neq.',
    'in.(',
    ')',
    '"',
    ',',
    'is.',
    'null',
    'not.',
    'gt.',
    'lte.',
    'balance_minor=',
    'updated_at=',
    '2025-01-01T00:00:00Z',
    '%',
    '%22',
    '%28',
    '&',
    '=',
    '.',
    '(',
    '\\',
    ';',
    "'",
    '--',
    'DROP',
    '*',
    'x',
    '٠',
    '%F0%9F',
    '%C3',
    'true',
  ];

  it('never answers a generated query with a server error', async () => {
    const next = generator(20250301);
    const tables = ['customers', 'invoices', 'products', 'notifications', 'gps_breadcrumbs'];
    const statuses = new Set();
    for (let i = 0; i < 300; i += 1) {
      const length = 1 + next(8);
      let query = '';
      for (let j = 0; j < length; j += 1) query += pieces[next(pieces.length)];
      const answer = await fetch(`${backend.url}/rest/v1/${tables[next(tables.length)]}?${query}`, {
        headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${manager.login.session.access_token}` },
      });
      statuses.add(answer.status);
      expect(answer.status, query).toBeLessThan(500);
      const body = await answer.json();
      if (answer.status >= 400) expect(typeof body.code, query).toBe('string');
    }
    expect(statuses.has(200)).toBe(true);
    expect(statuses.has(400)).toBe(true);
    await customersStillThere();
  });
});

describe('credentials', () => {
  it('refuses anonymous table reads', async () => {
    const response = await fetch(`${backend.url}/rest/v1/customers?select=id`, {
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${PUBLISHABLE_KEY}` },
    });
    expect(response.status).toBe(401);
    expect((await response.json()).code).toBe('PGRST302');
  });

  it.each([
    ['a token that is no JWT', 'not.a.jwt'],
    ['a token with alg none', `${Buffer.from('{"alg":"none"}').toString('base64url')}.e30.`],
  ])('refuses %s', async (_name, token) => {
    const answer = await get('/rest/v1/customers?select=id', { authorization: `Bearer ${token}` });
    expect(answer.status).toBe(401);
    expect(answer.body.code).toBe('PGRST301');
  });
});

describe('procedures', () => {
  it('answers an unknown procedure with PGRST202', async () => {
    const { error, status } = await manager.client.rpc('rpc_no_such_thing', { p_company_id: companyId });
    expect(status).toBe(404);
    expect(error.code).toBe('PGRST202');
  });

  it('answers an outbox mutation without its payload with INVALID_MUTATION_FIELDS', async () => {
    const { error, status } = await manager.client.rpc('apply_outbox_mutation_v1', {
      p_mutation_id: 'm1',
      p_company_id: companyId,
      p_entity_type: 'invoice',
      p_entity_id: 'i1',
      p_payload: null,
    });
    expect(status).toBe(400);
    expect(error.code).toBe('INVALID_MUTATION_FIELDS');
  });
});
