// Signing in through "auth-login", installing, refreshing and ending the session with the
// client library's own calls.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, startBackend } from './support/backend.js';
import { callLogin, loginBody, makeClient, signIn } from './support/clients.js';

let backend;
let manager;
let driver;

beforeAll(async () => {
  backend = await startBackend();
  [manager, driver] = backend.companies[0];
});
afterAll(() => backend?.stop());

describe('health', () => {
  it('answers GET /auth/v1/health with the publishable key', async () => {
    const response = await fetch(`${backend.url}/auth/v1/health`, { headers: { apikey: PUBLISHABLE_KEY } });
    expect(response.status).toBe(200);
  });

  it('refuses requests without the publishable key or with another key', async () => {
    expect((await fetch(`${backend.url}/auth/v1/health`)).status).toBe(401);
    const wrong = await fetch(`${backend.url}/auth/v1/health`, {
      headers: { apikey: 'sb_publishable_other' },
    });
    expect(wrong.status).toBe(401);
  });
});

describe('auth-login', () => {
  it('answers the session, the user_profiles row and the companies row', async () => {
    const { status, data } = await callLogin(backend.url, loginBody(driver.username, PASSWORD));
    expect(status).toBe(200);
    expect(data.ok).toBe(true);
    expect(data.session.token_type).toBe('bearer');
    // The remaining lifetime in whole seconds: the answer may leave a second after the tokens were made.
    expect(data.session.expires_in).toBeGreaterThanOrEqual(3599);
    expect(data.session.expires_in).toBeLessThanOrEqual(3600);
    expect(data.session.expires_at - data.session.expires_in).toBeLessThanOrEqual(Date.now() / 1000 + 1);
    expect(typeof data.session.access_token).toBe('string');
    expect(typeof data.session.refresh_token).toBe('string');
    expect(data.session.expires_at).toBeGreaterThan(Date.now() / 1000 + 3500);
    expect(data.user).toMatchObject({ username: driver.username, role: 'driver', is_active: true });
    expect(data.user.company_id).toBe(data.company.id);
    expect(data.company).toMatchObject({ default_currency: 'SYP', active_exchange_rate: 11500 });
    expect(data.user).not.toHaveProperty('password_hash');
  });

  it('takes the user name in any letter case', async () => {
    const { data } = await callLogin(backend.url, loginBody(manager.username.toUpperCase(), PASSWORD));
    expect(data.ok).toBe(true);
    expect(data.user.role).toBe('manager');
  });

  it('answers a wrong password and an unknown identifier alike', async () => {
    const wrongPassword = await callLogin(backend.url, loginBody(driver.username, 'not-the-password'));
    const unknownUser = await callLogin(backend.url, loginBody('nobody-here', PASSWORD));
    for (const answer of [wrongPassword, unknownUser]) {
      expect(answer.status).toBe(401);
      expect(answer.data.ok).toBe(false);
      expect(answer.data.session).toBeUndefined();
    }
    expect(unknownUser.data.error).toEqual(wrongPassword.data.error);
    expect(wrongPassword.data.error.message).toMatch(/[\u0600-\u06FF]/);
  });

  it('refuses a body without identifier or password', async () => {
    const { status, data } = await callLogin(backend.url, {
      identifier: driver.username,
      portal: 'customer',
    });
    expect(status).toBe(400);
    expect(data.ok).toBe(false);
    expect(data.error.message).toMatch(/[\u0600-\u06FF]/);
  });

  it('refuses driver and manager accounts on the administration portal', async () => {
    const { status, data } = await callLogin(backend.url, loginBody(driver.username, PASSWORD, 'admin'));
    expect(status).toBe(403);
    expect(data.error.code).toBe('PORTAL_NOT_ALLOWED');
  });
});

describe('session', () => {
  it('installs, reads, refreshes and ends a session', async () => {
    const { client, login } = await signIn(backend.url, driver.username, PASSWORD);

    const { data: stored } = await client.auth.getSession();
    expect(stored.session.access_token).toBe(login.session.access_token);
    const { data: current, error: userError } = await client.auth.getUser();
    expect(userError).toBeNull();
    expect(current.user.id).toBe(login.user.id);

    const { data: refreshed, error: refreshError } = await client.auth.refreshSession();
    expect(refreshError).toBeNull();
    expect(refreshed.session.refresh_token).not.toBe(login.session.refresh_token);
    const rows = await client.from('companies').select('id').eq('id', login.company.id);
    expect(rows.error).toBeNull();
    expect(rows.data).toHaveLength(1);

    const { error: signOutError } = await client.auth.signOut();
    expect(signOutError).toBeNull();
    const { data: after } = await client.auth.getSession();
    expect(after.session).toBeNull();

    // The ended session's tokens open nothing any more.
    const stale = makeClient(backend.url);
    const { error: staleError } = await stale.auth.setSession({
      access_token: refreshed.session.access_token,
      refresh_token: refreshed.session.refresh_token,
    });
    expect(staleError).not.toBeNull();
    const read = await fetch(`${backend.url}/rest/v1/companies?select=id`, {
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${refreshed.session.access_token}` },
    });
    expect(read.status).toBe(401);
  });

  it('repeats a lost refresh answer once, then refuses the spent token', async () => {
    const { login } = await signIn(backend.url, manager.username, PASSWORD);
    const refresh = (token) =>
      fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
        method: 'POST',
        headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
        body: JSON.stringify({ refresh_token: token }),
      }).then(async (response) => ({ status: response.status, body: await response.json() }));

    const first = await refresh(login.session.refresh_token);
    const repeated = await refresh(login.session.refresh_token);
    expect(first.status).toBe(200);
    expect(repeated.status).toBe(200);
    expect(repeated.body.refresh_token).toBe(first.body.refresh_token);

    const next = await refresh(first.body.refresh_token);
    expect(next.status).toBe(200);
    const spent = await refresh(login.session.refresh_token);
    expect(spent.status).toBe(400);
    expect(spent.body.code).toBe('refresh_token_already_used');
    const unknown = await refresh('not-a-token');
    expect(unknown.body.code).toBe('refresh_token_not_found');
  });

  it('refuses a tampered access token', async () => {
    const { login } = await signIn(backend.url, driver.username, PASSWORD);
    const [header, payload] = login.session.access_token.split('.');
    const forged = `${header}.${payload}.${'A'.repeat(43)}`;
    const response = await fetch(`${backend.url}/rest/v1/companies?select=id`, {
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${forged}` },
    });
    expect(response.status).toBe(401);
    expect((await response.json()).code).toBe('PGRST301');
  });
});
