import { afterEach, beforeEach, vi } from 'vitest';

// The instant the row readers see as "now" in their tests.
export const ROW_TEST_NOW = '2025-05-01T08:00:00.000Z';

// Freezes the clock at `instant` for every test of the calling file.
export function freezeClockForEachTest(instant: string = ROW_TEST_NOW): void {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(instant));
  });
  afterEach(() => {
    vi.useRealTimers();
  });
}
