// Starts the backend stand-in on a free loopback port over a fresh, seeded database.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startReadyProcess } from './process';

export interface DemoAccount {
  role: string;
  username: string;
  password: string;
}

export interface RunningBackend {
  origin: string;
  accounts: DemoAccount[];
  /** Runs the stand-in's invariant check over its database; answers its report and exit status. */
  check: () => Promise<{ ok: boolean; output: string }>;
  stop: () => Promise<void>;
}

/** ZELVORA_BACKEND (relative to the working folder), else build/zelvora-backend of this repository. */
export function backendExecutable(): string {
  const fromEnv = process.env.ZELVORA_BACKEND;
  return fromEnv ? resolve(fromEnv) : fileURLToPath(new URL('../../build/zelvora-backend', import.meta.url));
}

/** seed-demo prints one account a line: "role username password". */
export function parseAccounts(output: string): DemoAccount[] {
  return output
    .trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length === 3)
    .map(([role = '', username = '', password = '']) => ({ role, username, password }));
}

/** "seed-demo" adds the demo company with its history; "seed-empty" a company on its first day. */
export type Seed = 'seed-demo' | 'seed-empty';

export async function startBackend(
  password = 'e2e-demo-pass',
  seed: Seed = 'seed-demo',
): Promise<RunningBackend> {
  const executable = backendExecutable();
  const folder = mkdtempSync(join(tmpdir(), 'zv-e2e-backend-'));
  const database = join(folder, 'backend.db');
  try {
    const { stdout } = await promisify(execFile)(executable, [
      seed,
      '--db',
      database,
      '--password',
      password,
    ]);
    const accounts = parseAccounts(stdout);
    const server = await startReadyProcess(
      executable,
      ['serve', '--db', database, '--port', '0'],
      'make build',
    );
    return {
      origin: server.origin,
      accounts,
      check: () =>
        promisify(execFile)(executable, ['check', '--db', database]).then(
          ({ stdout, stderr }) => ({ ok: true, output: stdout + stderr }),
          (error: { stdout?: string; stderr?: string }) => ({
            ok: false,
            output: `${error.stdout ?? ''}${error.stderr ?? ''}`,
          }),
        ),
      async stop() {
        await server.stop();
        rmSync(folder, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
}
