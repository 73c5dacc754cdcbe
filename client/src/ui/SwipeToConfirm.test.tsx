// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SwipeToConfirm } from './SwipeToConfirm';

afterEach(cleanup);

function renderSwipe(onConfirmed: () => unknown = vi.fn(), disabled = false) {
  const view = render(
    <div dir="rtl">
      <SwipeToConfirm label="تسجيل الخروج دون مزامنة" onConfirmed={onConfirmed} disabled={disabled} />
    </div>,
  );
  const input = screen.getByRole('slider', { name: 'تسجيل الخروج دون مزامنة' });
  const track = input.parentElement as HTMLElement;
  track.getBoundingClientRect = () => ({
    left: 0,
    right: 400,
    width: 400,
    top: 0,
    bottom: 52,
    height: 52,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  });
  track.style.direction = 'rtl';
  return { ...view, input };
}

const slide = (input: HTMLElement, values: number[]) =>
  act(async () => {
    for (const value of values) fireEvent.change(input, { target: { value: String(value) } });
    await Promise.resolve();
  });

describe('SwipeToConfirm', () => {
  it('confirms a drag that starts at the right edge in right-to-left layout', async () => {
    const vibrate = vi.fn(() => true);
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    const onConfirmed = vi.fn();
    const { input } = renderSwipe(onConfirmed);
    fireEvent.pointerDown(input, { clientX: 390 });
    await slide(input, [5, 40, 70, 97]);
    expect(onConfirmed).toHaveBeenCalledTimes(1);
    expect(vibrate).toHaveBeenCalledWith([18, 35, 18]);
    expect((input as HTMLInputElement).value).toBe('0');
    Reflect.deleteProperty(navigator, 'vibrate');
  });

  it('ignores a drag that starts at the left edge, the end of the track', async () => {
    const onConfirmed = vi.fn();
    const { input } = renderSwipe(onConfirmed);
    fireEvent.pointerDown(input, { clientX: 10 });
    await slide(input, [5, 40, 70, 97]);
    expect(onConfirmed).not.toHaveBeenCalled();
  });

  it('resets when released before the end', async () => {
    const { input } = renderSwipe();
    fireEvent.pointerDown(input, { clientX: 390 });
    await slide(input, [10, 50]);
    expect((input as HTMLInputElement).value).toBe('50');
    fireEvent.pointerUp(input);
    expect((input as HTMLInputElement).value).toBe('0');
  });

  it('shows the running label while the action runs and takes no input', async () => {
    let finish: () => void = () => undefined;
    const { input } = renderSwipe(() => new Promise<void>((resolve) => (finish = resolve)));
    fireEvent.pointerDown(input, { clientX: 395 });
    await slide(input, [10, 60, 99]);
    expect(screen.getByText('جاري التنفيذ...')).toBeTruthy();
    expect((input as HTMLInputElement).disabled).toBe(true);
    await act(async () => {
      finish();
      await Promise.resolve();
    });
    expect(screen.getByText('تسجيل الخروج دون مزامنة')).toBeTruthy();
  });

  it('is disabled on request', () => {
    const { input } = renderSwipe(vi.fn(), true);
    expect((input as HTMLInputElement).disabled).toBe(true);
  });
});
