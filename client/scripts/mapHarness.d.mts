export function buildMapHarness(): Promise<{ folder: string; remove: () => void }>;
export function serveMapHarness(
  folder: string,
  upstream: string,
): Promise<{ origin: string; close: () => Promise<void> }>;
