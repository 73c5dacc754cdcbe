// The command line forms that tests, scripts and `make run` rely on.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { backendBinary, runBackend } from './support/backend.js';

const dir = mkdtempSync(join(tmpdir(), 'zv-cli-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('bad command lines', () => {
  it.each([
    [[], /command is required/],
    [['launch'], /unknown command launch/],
    [['serve'], /needs --db/],
    [['serve', '--db', 'x.db', '--colour', 'red'], /unknown flag --colour/],
    [['serve', '--db', 'x.db', '--port', 'eighty'], /--port must be a number/],
    [['serve', '--db', 'x.db', '--port', '70000'], /--port must be a number/],
    [['seed-demo', '--db'], /--db needs a value/],
    [['seed-demo', '--db', 'x.db', '--password', 'two words'], /without spaces/],
  ])('refuses %j with usage and status 2', async (args, message) => {
    const result = await runBackend(args);
    expect(result.code).toBe(2);
    expect(result.stderr).toMatch(message);
    expect(result.stderr).toMatch(/usage:/);
  });
});

describe('unusable databases', () => {
  it('refuses a file that is not a database', async () => {
    const file = join(dir, 'notes.txt');
    writeFileSync(file, 'these are not the tables you are looking for\n'.repeat(100));
    for (const command of ['serve', 'seed-demo', 'check']) {
      const result = await runBackend([
        command,
        '--db',
        file,
        ...(command === 'serve' ? ['--port', '0'] : []),
      ]);
      expect(result.code).toBe(1);
      expect(result.stderr).toMatch(/not a database/);
    }
  });

  it('refuses a database in a folder that does not exist', async () => {
    const result = await runBackend(['seed-demo', '--db', join(dir, 'missing', 'x.db')]);
    expect(result.code).toBe(1);
    expect(result.stderr).toMatch(/cannot open database/);
  });

  it('checks only an existing file', async () => {
    const result = await runBackend(['check', '--db', join(dir, 'never-made.db')]);
    expect(result.code).toBe(1);
    expect(result.stderr).toMatch(/no database file/);
  });
});

describe('seed-demo and check', () => {
  it('adds a company per run with unique user names and random passwords', async () => {
    const db = join(dir, 'seeded.db');
    const first = await runBackend(['seed-demo', '--db', db]);
    const second = await runBackend(['seed-demo', '--db', db]);
    expect(first.code).toBe(0);
    expect(second.code).toBe(0);
    const lines = `${first.stdout}${second.stdout}`.trim().split('\n');
    expect(lines).toHaveLength(8);
    const accounts = lines.map((line) => line.split(' '));
    for (const words of accounts) expect(words).toHaveLength(3);
    expect(accounts.map(([role]) => role)).toEqual([
      'manager',
      'driver',
      'driver',
      'driver',
      'manager',
      'driver',
      'driver',
      'driver',
    ]);
    expect(new Set(accounts.map(([, username]) => username)).size).toBe(8);
    expect(new Set(accounts.map(([, , password]) => password)).size).toBe(8);
    const checked = await runBackend(['check', '--db', db]);
    expect(checked.code).toBe(0);
  });

  it('adds a company on its first day beside the demo one, its manager alone', async () => {
    const db = join(dir, 'first-day.db');
    expect((await runBackend(['seed-demo', '--db', db])).code).toBe(0);
    const first = await runBackend(['seed-empty', '--db', db, '--password', 'pw-owner']);
    const second = await runBackend(['seed-empty', '--db', db]);
    expect([first.code, second.code]).toEqual([0, 0]);
    expect(first.stdout.trim()).toBe('manager owner1 pw-owner');
    expect(second.stdout.trim()).toMatch(/^manager owner2 \S+$/);
    expect((await runBackend(['check', '--db', db])).code).toBe(0);
  });
});

describe('serve', () => {
  it('prints the ready line with the port it picked and keeps the secret private', async () => {
    const db = join(dir, 'served.db');
    const child = spawn(backendBinary, ['serve', '--db', db, '--port', '0']);
    const line = await new Promise((resolve) => {
      let out = '';
      child.stdout.on('data', (chunk) => {
        out += chunk;
        if (out.includes('\n')) resolve(out.trim());
      });
    });
    expect(line).toMatch(/^READY http:\/\/127\.0\.0\.1:\d+$/);
    expect(Number(line.split(':').pop())).toBeGreaterThan(0);
    expect(statSync(`${db}.jwt-secret`).mode & 0o077).toBe(0);
    const exited = new Promise((resolve) => child.on('exit', resolve));
    child.kill('SIGTERM');
    expect(await exited).toBe(0);
  });

  it('fails clearly when the port is taken', async () => {
    const blocker = createServer();
    await new Promise((resolve) => blocker.listen(0, '127.0.0.1', resolve));
    const { port } = blocker.address();
    const result = await runBackend(['serve', '--db', join(dir, 'busy.db'), '--port', String(port)]);
    blocker.close();
    expect(result.code).toBe(1);
    expect(result.stderr).toMatch(/cannot listen on 127\.0\.0\.1/);
  });
});
