// Starts the real desktop host in headless mode on a free loopback port.
import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export interface RunningHost {
  origin: string;
  stop: () => Promise<void>;
}

const READY_LINE = /^READY (http:\/\/127\.0\.0\.1:\d+)\/?$/;
const START_LIMIT_MS = 15_000;
const STOP_LIMIT_MS = 5_000;

/** ZELVORA_HOST (relative to the working folder), else build/zelvora of this repository. */
export function hostExecutable(): string {
  const fromEnv = process.env.ZELVORA_HOST;
  return fromEnv ? resolve(fromEnv) : fileURLToPath(new URL('../../build/zelvora', import.meta.url));
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const force = setTimeout(() => child.kill('SIGKILL'), STOP_LIMIT_MS);
    child.once('exit', () => {
      clearTimeout(force);
      done();
    });
    child.kill('SIGTERM');
  });
}

export async function startHost(): Promise<RunningHost> {
  const executable = hostExecutable();
  const child = spawn(executable, ['-headless', '-port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.setEncoding('utf8').on('data', (chunk: string) => (stderr += chunk));
  try {
    const origin = await new Promise<string>((ready, fail) => {
      const timer = setTimeout(() => fail(new Error(`no READY line from ${executable}`)), START_LIMIT_MS);
      const settle = (action: () => void) => {
        clearTimeout(timer);
        action();
      };
      child.once('error', (error) =>
        settle(() => fail(new Error(`cannot start ${executable} (make build): ${error.message}`))),
      );
      child.once('exit', (code) =>
        settle(() => fail(new Error(`${executable} exited with ${code}: ${stderr}`))),
      );
      createInterface({ input: child.stdout }).once('line', (line) => {
        const match = READY_LINE.exec(line.trim());
        settle(() => (match?.[1] ? ready(match[1]) : fail(new Error(`unexpected first line: ${line}`))));
      });
    });
    return { origin, stop: () => stopChild(child) };
  } catch (error) {
    await stopChild(child);
    throw error;
  }
}
