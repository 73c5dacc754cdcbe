// The real client library against the stand-in, configured as the browser client is,
// with an in-memory session store.
import { createClient } from '@supabase/supabase-js';
import { PUBLISHABLE_KEY } from './backend.js';

function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => items.set(key, value),
    removeItem: (key) => items.delete(key),
  };
}

// Node 20 has no WebSocket of its own; suites that open no realtime channel give the
// library a transport that refuses to connect.
class NoRealtime {
  constructor() {
    throw new Error('realtime is not used by this suite');
  }
}

export function makeClient(url, { realtimeTransport = NoRealtime } = {}) {
  return createClient(url, PUBLISHABLE_KEY, {
    auth: {
      storage: memoryStorage(),
      storageKey: 'zv_v1_customer_auth',
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
    },
    global: { headers: { 'x-client-info': 'zelvora-customer/1.0.0' } },
    realtime: { transport: realtimeTransport },
  });
}

export function loginBody(identifier, password, portal = 'customer') {
  return {
    identifier,
    password,
    portal,
    device_fingerprint: 'zv-customer-contract-test',
    platform: 'windows_web',
    app_version: '1.0.0',
  };
}

// Calls "auth-login" the way the client's edge-function call does.
export async function callLogin(url, body) {
  const response = await fetch(`${url}/functions/v1/auth-login`, {
    method: 'POST',
    headers: {
      apikey: PUBLISHABLE_KEY,
      'content-type': 'application/json',
      'x-zelvora-device': 'zv-customer-contract-test',
    },
    body: JSON.stringify(body),
  });
  return { status: response.status, data: await response.json() };
}

// Signs in through "auth-login" and installs the session in a new client.
export async function signIn(url, username, password, clientOptions = {}) {
  const { status, data } = await callLogin(url, loginBody(username, password));
  if (status !== 200 || !data.ok) throw new Error(`sign-in of ${username} failed: ${JSON.stringify(data)}`);
  const client = makeClient(url, clientOptions);
  const { error } = await client.auth.setSession({
    access_token: data.session.access_token,
    refresh_token: data.session.refresh_token,
  });
  if (error) throw error;
  return { client, login: data };
}
