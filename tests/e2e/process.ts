// Starts a program that announces its address with a "READY <url>" line, and stops it again.
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';

export interface RunningProcess {
  origin: string;
  stop: () => Promise<void>;
}

const READY_LINE = /^READY (http:\/\/127\.0\.0\.1:\d+)\/?$/;
const START_LIMIT_MS = 15_000;
const STOP_LIMIT_MS = 5_000;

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

/** `hint` says how to get the program when it cannot be started. */
export async function startReadyProcess(
  executable: string,
  args: string[],
  hint: string,
): Promise<RunningProcess> {
  const child = spawn(executable, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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
        settle(() => fail(new Error(`cannot start ${executable} (${hint}): ${error.message}`))),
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
