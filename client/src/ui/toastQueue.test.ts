import { describe, expect, it } from 'vitest';
import { appendToast, toastDuration, type Toast } from './toastQueue';

const toast = (id: string): Toast => ({ id, message: id, tone: 'info' });
const undo = (): void => undefined;

describe('toasts', () => {
  it('four quick toasts leave the last three', () => {
    const list = ['a', 'b', 'c', 'd'].reduce<Toast[]>((shown, id) => appendToast(shown, toast(id)), []);
    expect(list.map((item) => item.id)).toEqual(['b', 'c', 'd']);
  });

  it.each([
    ['no action', undefined, 3_800],
    ['an action', { label: 'تراجع', onAction: undo }, 8_000],
    ['an action with its own time', { label: 'تراجع', onAction: undo, durationMs: 1_500 }, 1_500],
  ])('with %s lasts %s ms', (_, action, expected) => {
    expect(toastDuration(action)).toBe(expected);
  });
});
