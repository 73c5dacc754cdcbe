// The session's calls into the sync engine. The engine's pull and push replace these bodies;
// until then nothing is read from or sent to the backend's tables, and each call says so.

export interface PullOutcome {
  ok: boolean;
  /** Rows changed on the device. */
  changes: number;
}

export interface PullOptions {
  /** Read everything again instead of what changed since the cursors. */
  full: boolean;
  /** Remove rows the user may no longer see. */
  prune: boolean;
}

export type PullCompany = (companyId: string, options: PullOptions) => Promise<PullOutcome>;
export type PushOutbox = (companyId: string, userId: string) => Promise<void>;

export const pullCompany: PullCompany = () => Promise.resolve({ ok: false, changes: 0 });

export const pushOutbox: PushOutbox = () => Promise.resolve();
