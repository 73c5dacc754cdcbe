// What one back action does in the driver workspace: the first open thing closes.

/** A step answers true when it handled the back action. */
export type BackStep = () => boolean;

export function runBackChain(steps: readonly BackStep[]): boolean {
  return steps.some((step) => step());
}
