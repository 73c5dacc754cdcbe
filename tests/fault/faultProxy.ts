// A loopback proxy that loses, refuses and delays requests on the way to the backend, at random
// from a fixed seed, so a failure sequence can be replayed.
import { createServer, request as forward, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type Fault = 'pass' | 'drop_request' | 'drop_response' | 'unavailable' | 'delay';

export interface FaultShares {
  drop_request: number;
  drop_response: number;
  unavailable: number;
  delay: number;
}

export interface FaultProxy {
  origin: string;
  counts: Record<Fault, number>;
  /** While false every request passes untouched. */
  setFaulty: (faulty: boolean) => void;
  stop: () => Promise<void>;
}

/** A small seeded generator (mulberry32): the same seed gives the same fault sequence. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

function chooseFault(random: () => number, shares: FaultShares): Fault {
  let roll = random();
  for (const fault of ['drop_request', 'drop_response', 'unavailable', 'delay'] as const) {
    if (roll < shares[fault]) return fault;
    roll -= shares[fault];
  }
  return 'pass';
}

async function readBody(message: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of message) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

export async function startFaultProxy(options: {
  target: string;
  seed: number;
  shares: FaultShares;
  delayMs: number;
}): Promise<FaultProxy> {
  const target = new URL(options.target);
  const random = seededRandom(options.seed);
  const counts: Record<Fault, number> = {
    pass: 0,
    drop_request: 0,
    drop_response: 0,
    unavailable: 0,
    delay: 0,
  };
  let faulty = true;

  function relay(
    incoming: IncomingMessage,
    body: Buffer,
  ): Promise<{ status: number; headers: Record<string, string | string[]>; body: Buffer }> {
    return new Promise((resolve, reject) => {
      const upstream = forward(
        {
          host: target.hostname,
          port: target.port,
          method: incoming.method,
          path: incoming.url,
          headers: { ...incoming.headers, host: target.host },
        },
        (answer) => {
          void readBody(answer).then(
            (data) =>
              resolve({
                status: answer.statusCode ?? 502,
                headers: answer.headers as Record<string, string | string[]>,
                body: data,
              }),
            reject,
          );
        },
      );
      upstream.on('error', reject);
      upstream.end(body);
    });
  }

  async function handle(incoming: IncomingMessage, outgoing: ServerResponse) {
    const body = await readBody(incoming);
    const fault = faulty && incoming.method !== 'OPTIONS' ? chooseFault(random, options.shares) : 'pass';
    counts[fault] += 1;
    if (fault === 'drop_request') {
      incoming.socket.destroy();
      return;
    }
    if (fault === 'unavailable') {
      outgoing.writeHead(503, { 'content-type': 'application/json' });
      outgoing.end('{"message":"Service Unavailable"}');
      return;
    }
    if (fault === 'delay') await new Promise((resolve) => setTimeout(resolve, options.delayMs));
    const answer = await relay(incoming, body);
    // The backend has applied the request; only its answer is lost.
    if (fault === 'drop_response' || incoming.socket.destroyed) {
      incoming.socket.destroy();
      return;
    }
    const headers = { ...answer.headers };
    delete headers['transfer-encoding'];
    delete headers.connection;
    outgoing.writeHead(answer.status, { ...headers, 'content-length': String(answer.body.length) });
    outgoing.end(answer.body);
  }

  const server = createServer((incoming, outgoing) => {
    handle(incoming, outgoing).catch(() => incoming.socket.destroy());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    counts,
    setFaulty: (value) => {
      faulty = value;
    },
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
