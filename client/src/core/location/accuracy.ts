// How far a fix can be trusted: coarse network positions are kept but never zoomed to.

export const COARSE_ACCURACY_M = 2000;
export const FRESHNESS_WINDOW_MS = 30_000;

export function isCoarseAccuracy(metres: unknown): boolean {
  return typeof metres === 'number' && metres > COARSE_ACCURACY_M;
}

export function isFixFresh(
  snapshot: { hasCoordinates: boolean; updatedAtMs: number },
  maxAgeMs = FRESHNESS_WINDOW_MS,
  nowMs = Date.now(),
): boolean {
  return snapshot.hasCoordinates && snapshot.updatedAtMs > 0 && nowMs - snapshot.updatedAtMs <= maxAgeMs;
}

/** The zoom that suits a fix of this precision, or null for a fix too coarse to zoom to. */
export function zoomForAccuracy(metres: unknown, fineZoom = 16.8, normalZoom = 15.5): number | null {
  if (typeof metres !== 'number' || !Number.isFinite(metres)) return normalZoom;
  if (metres > COARSE_ACCURACY_M) return null;
  if (metres > 150) return 14;
  if (metres <= 45) return fineZoom;
  return normalZoom;
}
