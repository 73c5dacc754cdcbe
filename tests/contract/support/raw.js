// Sockets below the client library, for what it would never send: malformed frames,
// upgrades without a key, hostile loads. Every socket talks to 127.0.0.1 only; `from`
// picks another loopback address as the client's, so that a suite can stand an attacker
// and a normal client side by side.
import http from 'node:http';
import net from 'node:net';
import WebSocket from 'ws';
import { PUBLISHABLE_KEY } from './backend.js';

export const portOf = (url) => Number(new URL(url).port);

// A realtime socket: resolves with the open socket and its frames, or with the HTTP status
// that refused the upgrade.
export function openRealtime(url, { key = PUBLISHABLE_KEY, origin, from } = {}) {
  const query = key === null ? 'vsn=1.0.0' : `apikey=${encodeURIComponent(key)}&vsn=1.0.0`;
  const target = `${url.replace(/^http/, 'ws')}/realtime/v1/websocket?${query}`;
  const ws = new WebSocket(target, {
    ...(origin ? { origin } : {}),
    ...(from ? { localAddress: from } : {}),
  });
  const frames = [];
  const waiters = [];
  ws.on('message', (data, binary) => {
    if (binary) return;
    const frame = JSON.parse(data.toString());
    frames.push(frame);
    for (const waiter of waiters.splice(0)) {
      if (waiter.matches(frame)) waiter.resolve(frame);
      else waiters.push(waiter);
    }
  });
  const closed = new Promise((resolve) => ws.on('close', (code) => resolve(code)));
  const socket = {
    ws,
    frames,
    closed,
    send: (frame) => ws.send(JSON.stringify(frame)),
    next: (matches) =>
      new Promise((resolve) => {
        const found = frames.find(matches);
        if (found) resolve(found);
        else waiters.push({ matches, resolve });
      }),
  };
  return new Promise((resolve) => {
    ws.on('open', () => resolve({ status: 101, socket }));
    ws.on('unexpected-response', (request, response) => {
      resolve({ status: response.statusCode });
      request.destroy();
    });
    ws.on('error', () => resolve({ status: 0 }));
  });
}

// Joins a topic with an access token and answers the reply's status.
export async function join(socket, topic, token, config = {}, ref = 'j1') {
  socket.send([ref, ref, `realtime:${topic}`, 'phx_join', { access_token: token, config }]);
  const reply = await socket.next((f) => f[1] === ref && f[3] === 'phx_reply');
  return reply[4].status;
}

// How long a timed request waits at most: far past the second its answer is due in, so that
// a server that never answers fails the check instead of holding the suite.
const PATIENCE_MS = 5_000;

// One GET on a connection of its own, from 127.0.0.1; answers the status and how long the
// answer took, or status 0 when the connection ended (or the patience ran out) without one.
export function timedGet(url, path, headers = { apikey: PUBLISHABLE_KEY }) {
  const started = performance.now();
  return new Promise((resolve) => {
    const request = http.get(
      `${url}${path}`,
      { agent: false, headers, localAddress: '127.0.0.1' },
      (response) => {
        response.resume();
        response.on('end', () => resolve({ status: response.statusCode, ms: performance.now() - started }));
      },
    );
    request.setTimeout(PATIENCE_MS, () => request.destroy());
    request.on('error', () => resolve({ status: 0, ms: performance.now() - started }));
  });
}

// A POST of JSON on a connection of its own; the same answer as timedGet, with the body.
export function timedPost(url, path, body, { from = '127.0.0.1' } = {}) {
  const started = performance.now();
  const text = JSON.stringify(body);
  return new Promise((resolve) => {
    const request = http.request(
      `${url}${path}`,
      {
        method: 'POST',
        agent: false,
        localAddress: from,
        headers: {
          apikey: PUBLISHABLE_KEY,
          'content-type': 'application/json',
          'content-length': Buffer.byteLength(text),
        },
      },
      (response) => {
        let data = '';
        response.on('data', (chunk) => {
          data += chunk;
        });
        response.on('end', () =>
          resolve({ status: response.statusCode, ms: performance.now() - started, body: data }),
        );
      },
    );
    request.setTimeout(PATIENCE_MS, () => request.destroy());
    request.on('error', () => resolve({ status: 0, ms: performance.now() - started, body: '' }));
    request.end(text);
  });
}

// A plain connection from `from`; resolves once it is connected (or has failed).
export function connectFrom(url, from) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port: portOf(url), localAddress: from });
    socket.on('error', () => {});
    socket.once('connect', () => resolve(socket));
    socket.once('close', () => resolve(socket));
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
