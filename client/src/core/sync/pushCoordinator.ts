// One push at a time in the page; requests made meanwhile merge into at most three follow-up
// passes, so a burst of write actions costs a few passes, not one each.
import type { PushOptions, PushResult } from './pushPass';

export const MAX_FOLLOW_UPS = 3;

interface PushRequest {
  simulatedOffline: boolean;
  options: PushOptions;
}

export type PushPass = (simulatedOffline: boolean, options: PushOptions) => Promise<PushResult>;

function mergeRequests(pending: PushRequest | null, next: PushRequest): PushRequest {
  if (pending === null) return next;
  const options: PushOptions = { ...pending.options };
  for (const [key, value] of Object.entries(next.options) as [keyof PushOptions, unknown][]) {
    if (value !== undefined) (options as Record<string, unknown>)[key] = value;
  }
  options.forceRetryAll = pending.options.forceRetryAll === true || next.options.forceRetryAll === true;
  return { simulatedOffline: next.simulatedOffline, options };
}

export function createPushCoordinator(runPass: PushPass) {
  let running: Promise<PushResult> | null = null;
  let pending: PushRequest | null = null;

  async function runWithFollowUps(first: PushRequest): Promise<PushResult> {
    try {
      let result = await runPass(first.simulatedOffline, first.options);
      let flushed = result.flushed;
      let reached = result.reached;
      for (let reruns = 0; pending !== null && reruns < MAX_FOLLOW_UPS; reruns += 1) {
        const next: PushRequest = pending;
        pending = null;
        result = await runPass(next.simulatedOffline, next.options);
        flushed += result.flushed;
        // Any answer in any pass shows the server is there.
        if (result.reached !== undefined) reached = reached === true || result.reached;
      }
      const merged: PushResult = { ...result, flushed };
      if (reached === undefined) delete merged.reached;
      else merged.reached = reached;
      return merged;
    } finally {
      pending = null;
      running = null;
    }
  }

  function pushOutbox(simulatedOffline: boolean, options: PushOptions | boolean = {}): Promise<PushResult> {
    const request = {
      simulatedOffline,
      options: typeof options === 'boolean' ? { forceRetryAll: options } : options,
    };
    if (running !== null) {
      pending = mergeRequests(pending, request);
      return running;
    }
    running = runWithFollowUps(request);
    return running;
  }

  /** Resolves when the running push ends or after `limitMs`, whichever comes first. */
  function waitForRunningPush(limitMs = 3_000): Promise<void> {
    const current = running;
    if (current === null) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, limitMs);
      void current
        .catch(() => undefined)
        .finally(() => {
          clearTimeout(timer);
          resolve();
        });
    });
  }

  return { pushOutbox, waitForRunningPush };
}
