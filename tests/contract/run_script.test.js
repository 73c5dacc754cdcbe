// scripts/run.sh, the newcomer's `make run`, over stand-in programs: Ctrl-C stops the host, then
// the backend, and ends with status 0; each demo sign-in is listed with what it may do.
import { spawn } from 'node:child_process';
import {
  chmodSync,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const RUN_SCRIPT = resolve(import.meta.dirname, '../../scripts/run.sh');

// A program that prints its ready line and notes in `order` when it is asked to stop.
const standIn = (name, extra = '') => `#!/usr/bin/env bash
order="$(dirname "$0")/order"
${extra}
trap 'echo ${name} >>"$order"; exit 0' TERM
echo "READY http://127.0.0.1:1"
while :; do sleep 0.05; done
`;

const BACKEND = standIn(
  'backend',
  `case "$1" in
  seed-demo) printf 'manager m1 pw1\\ndriver d1 pw2\\n'; exit 0 ;;
  accounts) printf 'd1\\tmay collect payments\\nm1\\tmanages the company\\n'; exit 0 ;;
esac`,
);

let folder = '';
afterEach(() => rmSync(folder, { recursive: true, force: true }));

function layOut() {
  folder = mkdtempSync(join(tmpdir(), 'zv-run-'));
  mkdirSync(join(folder, 'scripts'));
  mkdirSync(join(folder, 'build'));
  copyFileSync(RUN_SCRIPT, join(folder, 'scripts', 'run.sh'));
  for (const [name, text] of [
    ['zelvora-backend', BACKEND],
    ['zelvora', standIn('host')],
  ]) {
    writeFileSync(join(folder, 'build', name), text);
    chmodSync(join(folder, 'build', name), 0o755);
  }
}

describe('scripts/run.sh', () => {
  it('stops the host, then the backend, on an interrupt and ends with status 0', async () => {
    layOut();
    const child = spawn('bash', [join(folder, 'scripts', 'run.sh')], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    await new Promise((ready, fail) => {
      child.stdout.on('data', (chunk) => {
        stdout += chunk;
        if (stdout.includes('pw2')) ready();
      });
      child.once('exit', (code) => fail(new Error(`run.sh exited early with ${code}: ${stderr}`)));
    });
    const ended = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
    child.kill('SIGINT');
    expect(await ended).toEqual({ code: 0, signal: null });
    expect(readFileSync(join(folder, 'build', 'order'), 'utf8')).toBe('host\nbackend\n');
    expect(stdout).toContain('manager m1 pw1 — manages the company');
    expect(stdout).toContain('driver d1 pw2 — may collect payments');
    expect(stderr).toBe('');
  });
});
