// The dialog that holds a sign-out back while changes are still unsent.
export interface LogoutGuardState {
  open: boolean;
  pendingCount: number;
  failedCount: number;
}

export const CLOSED_GUARD: LogoutGuardState = { open: false, pendingCount: 0, failedCount: 0 };
