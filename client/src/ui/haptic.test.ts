import { describe, expect, it, vi } from 'vitest';
import { haptic } from './haptic';

describe('haptic', () => {
  it.each([
    ['vibrates 12 ms by default', {}, undefined, [12]],
    ['vibrates the given pattern', {}, [18, 35, 18], [[18, 35, 18]]],
    ['vibrates after the user has acted', { userActivation: { hasBeenActive: true } }, 8, [8]],
    ['stays still before the user has acted', { userActivation: { hasBeenActive: false } }, 8, undefined],
  ])('%s', (_, extra, pattern, expected) => {
    const vibrate = vi.fn(() => true);
    haptic(pattern, { vibrate, ...extra });
    expect(vibrate.mock.calls[0]).toEqual(expected);
  });

  it('does nothing where the device cannot vibrate and ignores failures', () => {
    expect(() => haptic(12, {})).not.toThrow();
    expect(() => haptic(12, undefined)).not.toThrow();
    expect(() =>
      haptic(12, {
        vibrate: () => {
          throw new Error('denied');
        },
      }),
    ).not.toThrow();
  });
});
