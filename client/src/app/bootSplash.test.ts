// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { BOOT_SPLASH_ID, hideBootSplash } from './bootSplash';

function manualTimers() {
  const pending: { run: () => void; delayMs: number }[] = [];
  return {
    schedule: (run: () => void, delayMs: number) => pending.push({ run, delayMs }),
    pending,
  };
}

beforeEach(() => {
  document.body.innerHTML = `<div id="${BOOT_SPLASH_ID}" aria-hidden="true"></div><div id="root"></div>`;
});

describe('hideBootSplash', () => {
  it('fades the splash out and removes it 240 ms later', () => {
    const timers = manualTimers();
    hideBootSplash(document, timers.schedule, undefined);
    const splash = document.getElementById(BOOT_SPLASH_ID);
    expect(splash?.dataset.hidden).toBe('1');
    expect(splash?.classList.contains('zv-splash-hide')).toBe(true);
    expect(timers.pending.map((timer) => timer.delayMs)).toEqual([240]);
    timers.pending[0]?.run();
    expect(document.getElementById(BOOT_SPLASH_ID)).toBeNull();
  });

  it('acts only once when the application reports ready several times', () => {
    const timers = manualTimers();
    hideBootSplash(document, timers.schedule, undefined);
    hideBootSplash(document, timers.schedule, undefined);
    expect(timers.pending).toHaveLength(1);
    timers.pending[0]?.run();
    hideBootSplash(document, timers.schedule, undefined);
    expect(timers.pending).toHaveLength(1);
  });

  it('does nothing to a page without a splash', () => {
    document.body.innerHTML = '<div id="root"></div>';
    const timers = manualTimers();
    hideBootSplash(document, timers.schedule, undefined);
    expect(timers.pending).toHaveLength(0);
  });

  it('hides the native splash of the Android wrapper with a 180 ms fade', () => {
    const hide = vi.fn(() => Promise.resolve());
    hideBootSplash(document, manualTimers().schedule, { hide });
    expect(hide).toHaveBeenCalledWith({ fadeOutDuration: 180 });
  });

  it.each([
    [
      'throws',
      () => {
        throw new Error('no splash');
      },
    ],
    ['rejects', () => Promise.reject(new Error('no splash'))],
  ])('ignores a native splash that %s', async (_, hide) => {
    expect(() => hideBootSplash(document, manualTimers().schedule, { hide })).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});
