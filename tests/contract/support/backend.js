// Starts the real zelvora-backend on a free loopback port with a fresh database, seeded
// with demo companies, and stops it again.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

export const PUBLISHABLE_KEY = 'sb_publishable_ZelvoraLocalDevelopmentKey_v1_0';
export const PASSWORD = 'demo-pass-1';

export const backendBinary =
  process.env.ZELVORA_BACKEND ?? resolve(import.meta.dirname, '../../../build/zelvora-backend');

const run = promisify(execFile);

// Runs a command of the binary; resolves with its exit code and output, never rejects.
export async function runBackend(args) {
  try {
    const { stdout, stderr } = await run(backendBinary, args);
    return { code: 0, stdout, stderr };
  } catch (error) {
    return { code: error.code, stdout: error.stdout ?? '', stderr: error.stderr ?? '' };
  }
}

// Accounts as seed-demo prints them: "role username password" per line.
function parseAccounts(stdout) {
  return stdout
    .trim()
    .split('\n')
    .map((line) => {
      const [role, username, password] = line.split(' ');
      return { role, username, password };
    });
}

export async function startBackend({ companies = 1 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'zv-contract-'));
  const db = join(dir, 'backend.db');
  const seeded = [];
  for (let i = 0; i < companies; i += 1) {
    const result = await runBackend(['seed-demo', '--db', db, '--password', PASSWORD]);
    if (result.code !== 0) throw new Error(`seed-demo failed: ${result.stderr}`);
    seeded.push(parseAccounts(result.stdout));
  }
  const child = spawn(backendBinary, ['serve', '--db', db, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const url = await new Promise((resolveUrl, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(/READY (http:\/\/127\.0\.0\.1:\d+)/);
      if (match) resolveUrl(match[1]);
    });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}: ${stderr}`)));
  });
  return {
    url,
    db,
    dir,
    companies: seeded,
    stderr: () => stderr,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.on('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
