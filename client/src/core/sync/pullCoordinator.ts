// One pull per company at a time; requests made meanwhile merge into at most two follow-ups.
import type { PullRequest, PullResult } from './pullOnce';

export const MAX_PULL_FOLLOW_UPS = 2;

export interface PullCompanyOptions {
  incremental?: boolean;
  pruneDeleted?: boolean;
}

type RunPull = (companyId: string, request: PullRequest) => Promise<PullResult>;

export function createPullCoordinator(runPull: RunPull) {
  const running = new Map<string, Promise<PullResult>>();
  const pending = new Map<string, PullRequest>();

  async function runWithFollowUps(companyId: string, first: PullRequest): Promise<PullResult> {
    try {
      let result = await runPull(companyId, first);
      let changes = result.ok ? result.changedCount : 0;
      for (let reruns = 0; reruns < MAX_PULL_FOLLOW_UPS; reruns += 1) {
        const next = pending.get(companyId);
        if (next === undefined) break;
        pending.delete(companyId);
        result = await runPull(companyId, next);
        if (result.ok) changes += result.changedCount;
      }
      return result.ok ? { ok: true, changedCount: changes } : result;
    } finally {
      pending.delete(companyId);
      running.delete(companyId);
    }
  }

  return function pullCompany(companyId: string, options: PullCompanyOptions = {}): Promise<PullResult> {
    const request: PullRequest = {
      incremental: options.incremental ?? true,
      pruneDeleted: options.pruneDeleted ?? false,
    };
    const current = running.get(companyId);
    if (current !== undefined) {
      const waiting = pending.get(companyId);
      pending.set(
        companyId,
        waiting === undefined
          ? request
          : {
              incremental: waiting.incremental && request.incremental,
              pruneDeleted: waiting.pruneDeleted || request.pruneDeleted,
            },
      );
      return current;
    }
    const started = runWithFollowUps(companyId, request);
    running.set(companyId, started);
    return started;
  };
}
