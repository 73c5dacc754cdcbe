// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useBusyAction } from './useBusyAction';

afterEach(cleanup);

function setup(coolDownMs?: number) {
  let clock = 10_000;
  let finish: () => void = () => undefined;
  const action = vi.fn(
    (label: string) =>
      new Promise<string>((resolve) => {
        finish = () => resolve(label);
      }),
  );
  const hook = renderHook(() => useBusyAction(action, coolDownMs, () => clock));
  return {
    action,
    hook,
    finish: () =>
      act(async () => {
        finish();
        await Promise.resolve();
      }),
    advance: (ms: number) => (clock += ms),
    press: (label = 'x') =>
      act(async () => {
        void hook.result.current.run(label);
        await Promise.resolve();
      }),
  };
}

describe('useBusyAction', () => {
  it('runs once for two presses while the action runs, and is busy meanwhile', async () => {
    const t = setup();
    await t.press('first');
    expect(t.hook.result.current.busy).toBe(true);
    t.advance(5_000);
    await t.press('second');
    expect(t.action.mock.calls).toEqual([['first']]);
    await t.finish();
    expect(t.hook.result.current.busy).toBe(false);
  });

  it.each([
    { gapMs: 699, runs: 1 },
    { gapMs: 700, runs: 2 },
  ])('after the run ended, a press $gapMs ms later runs it $runs time(s)', async ({ gapMs, runs }) => {
    const t = setup();
    await t.press();
    await t.finish();
    t.advance(gapMs);
    await t.press();
    expect(t.action).toHaveBeenCalledTimes(runs);
  });

  it('counts the cool-down from the start of a quick run as well', async () => {
    const t = setup(500);
    await t.press();
    await t.finish();
    t.advance(499);
    await t.press();
    expect(t.action).toHaveBeenCalledTimes(1);
  });

  it('clears busy when the action fails and passes the failure on', async () => {
    const failing = vi.fn(() => Promise.reject(new Error('offline')));
    const hook = renderHook(() => useBusyAction(failing));
    let caught: unknown;
    await act(async () => {
      await hook.result.current.run().catch((error: unknown) => (caught = error));
    });
    expect((caught as Error).message).toBe('offline');
    expect(hook.result.current.busy).toBe(false);
  });

  it('runs the latest version of the action', async () => {
    let version = 'old';
    const hook = renderHook(() => useBusyAction(() => Promise.resolve(version)));
    version = 'new';
    hook.rerender();
    let answer: string | undefined;
    await act(async () => {
      answer = await hook.result.current.run();
    });
    expect(answer).toBe('new');
  });

  it('runs the action of the screen on show when tapped the moment it appears', async () => {
    // A data update (not a tap) renders the new screen; React runs its later effects only after
    // the browser has had a turn, and a tap may come first.
    const shared: string[] = [];
    function Share() {
      const [phone, setPhone] = useState('');
      useEffect(() => {
        const timer = setTimeout(() => setPhone('0933'));
        return () => clearTimeout(timer);
      }, []);
      const share = useBusyAction(() => shared.push(phone));
      return phone === '' ? null : <button onClick={() => void share.run()}>{phone}</button>;
    }
    render(<Share />);
    fireEvent.click(await screen.findByRole('button', { name: '0933' }));
    await act(() => Promise.resolve());
    expect(shared).toEqual(['0933']);
  });
});
