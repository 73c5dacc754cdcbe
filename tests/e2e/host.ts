// Starts the real desktop host in headless mode on a free loopback port.
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startReadyProcess, type RunningProcess } from './process';

export type RunningHost = RunningProcess;

/** ZELVORA_HOST (relative to the working folder), else build/zelvora of this repository. */
export function hostExecutable(): string {
  const fromEnv = process.env.ZELVORA_HOST;
  return fromEnv ? resolve(fromEnv) : fileURLToPath(new URL('../../build/zelvora', import.meta.url));
}

export function startHost(): Promise<RunningHost> {
  return startReadyProcess(hostExecutable(), ['-headless', '-port', '0'], 'make build');
}
