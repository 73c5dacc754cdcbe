// Attacks on the stand-in, each beside a normal client: while one address (127.0.0.2) holds
// connections open, trickles headers, queues throttled sign-ins or floods the realtime
// endpoint, the client at 127.0.0.1 still has its answers within a second. Attack sizes are
// those that starved everyone before; every socket is closed when its case ends.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, PUBLISHABLE_KEY, startBackend } from './support/backend.js';
import { loginBody, signIn } from './support/clients.js';
import { connectFrom, join, openRealtime, sleep, timedGet, timedPost } from './support/raw.js';

const ATTACKER = '127.0.0.2';

let backend;
let accounts;

beforeAll(async () => {
  backend = await startBackend();
  [accounts] = backend.companies;
});
afterAll(() => backend?.stop());

// A few requests of a normal client while the attack runs, each answered within a second.
async function expectNormalClientServed() {
  for (let i = 0; i < 3; i += 1) {
    const answer = await timedGet(backend.url, '/auth/v1/health');
    expect(answer.status).toBe(200);
    expect(answer.ms).toBeLessThan(1_000);
    await sleep(200);
  }
}

function signInRequest(username, password) {
  const body = JSON.stringify(loginBody(username, password));
  return (
    'POST /functions/v1/auth-login HTTP/1.1\r\nHost: 127.0.0.1\r\n' +
    `apikey: ${PUBLISHABLE_KEY}\r\ncontent-type: application/json\r\n` +
    `content-length: ${Buffer.byteLength(body)}\r\n\r\n${body}`
  );
}

async function openConnections(count) {
  return Promise.all(Array.from({ length: count }, () => connectFrom(backend.url, ATTACKER)));
}

describe('beside a normal client', () => {
  it('512 connections trickling one header byte a second', async () => {
    const header = `GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ${'s'.repeat(64)}`;
    const sockets = await openConnections(512);
    let sent = 0;
    const trickle = () => {
      for (const socket of sockets) if (!socket.destroyed) socket.write(header[sent % header.length]);
      sent += 1;
    };
    trickle();
    const timer = setInterval(trickle, 1_000);
    try {
      await sleep(500);
      await expectNormalClientServed();
    } finally {
      clearInterval(timer);
      for (const socket of sockets) socket.destroy();
    }
  });

  it('520 sign-ins held back by the throttle', async () => {
    const [, , , target] = accounts;
    const sockets = await openConnections(520);
    for (const socket of sockets) socket.write(signInRequest(target.username, 'a wrong guess'));
    try {
      await sleep(500);
      await expectNormalClientServed();
      const [, other] = accounts;
      const signedIn = await timedPost(
        backend.url,
        '/functions/v1/auth-login',
        loginBody(other.username, PASSWORD),
      );
      expect(signedIn.status).toBe(200);
      expect(signedIn.ms).toBeLessThan(1_000);
    } finally {
      for (const socket of sockets) socket.destroy();
    }
  });

  it('ten wrong passwords for one user name, each socket closed at once', async () => {
    const [, user] = accounts;
    for (let i = 0; i < 10; i += 1) {
      const [socket] = await openConnections(1);
      // Gone as soon as the request is out.
      await new Promise((sent) => socket.write(signInRequest(user.username, `guess ${i}`), sent));
      socket.destroy();
    }
    // The guesses checked at once are done by then, so the sign-in is timed alone.
    await sleep(500);
    const signedIn = await timedPost(
      backend.url,
      '/functions/v1/auth-login',
      loginBody(user.username, PASSWORD),
    );
    expect(signedIn.status).toBe(200);
    expect(signedIn.ms).toBeLessThan(1_000);
  });

  it('a flood of realtime sockets', async () => {
    const flood = await Promise.all(
      Array.from({ length: 200 }, () => openRealtime(backend.url, { from: ATTACKER })),
    );
    try {
      // Past the realtime cap of one address an upgrade is refused before a socket is made
      // (429), and past its connection cap a connection is closed at once (0).
      expect(flood.filter((opened) => opened.status === 429).length).toBeGreaterThan(0);
      expect(flood.every((opened) => [101, 429, 0].includes(opened.status))).toBe(true);
      await expectNormalClientServed();
      const [manager] = accounts;
      const session = await signIn(backend.url, manager.username, PASSWORD);
      const mine = await openRealtime(backend.url);
      expect(mine.status).toBe(101);
      const topic = `company_control:${session.login.company.id}`;
      expect(await join(mine.socket, topic, session.login.session.access_token)).toBe('ok');
      mine.socket.ws.close();
    } finally {
      for (const opened of flood) opened.socket?.ws.terminate();
    }
  });
});
