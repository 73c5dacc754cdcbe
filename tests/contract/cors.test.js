// Cross-origin preflights and answers, as a browser page on the host's origin meets them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PUBLISHABLE_KEY, startBackend } from './support/backend.js';

let backend;

beforeAll(async () => {
  backend = await startBackend();
});
afterAll(() => backend?.stop());

const ORIGIN = 'http://127.0.0.1:47821';
const SENT_HEADERS = [
  'x-client-info',
  'apikey',
  'authorization',
  'x-zelvora-device',
  'prefer',
  'range',
  'content-type',
  'accept-profile',
  'content-profile',
  'x-supabase-api-version',
];

describe('CORS', () => {
  it.each([
    '/rest/v1/customers',
    '/rest/v1/rpc/rpc_sync_visible_ids',
    '/functions/v1/auth-login',
    '/auth/v1/token',
  ])('answers the preflight of %s', async (path) => {
    const response = await fetch(`${backend.url}${path}`, {
      method: 'OPTIONS',
      headers: {
        origin: ORIGIN,
        'access-control-request-method': 'POST',
        'access-control-request-headers': SENT_HEADERS.join(','),
      },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
    const allowed = response.headers
      .get('access-control-allow-headers')
      .split(',')
      .map((h) => h.trim());
    for (const header of SENT_HEADERS) expect(allowed).toContain(header);
    expect(response.headers.get('access-control-allow-methods')).toContain('PATCH');
  });

  it('lets the page read Content-Range and error answers', async () => {
    const response = await fetch(`${backend.url}/rest/v1/customers?select=id`, {
      headers: { origin: ORIGIN, apikey: PUBLISHABLE_KEY },
    });
    expect(response.status).toBe(401);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
    expect(response.headers.get('access-control-expose-headers')).toContain('Content-Range');
  });
});
