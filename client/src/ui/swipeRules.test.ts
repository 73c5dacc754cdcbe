import { describe, expect, it } from 'vitest';
import { IDLE, nextSwipe, pressAt, type Press } from './swipeRules';

/** Feeds the values in order; answers the value after each step, "✓" where it confirmed. */
function drag(press: Press, values: number[]): (number | '✓')[] {
  let state = { ...IDLE, press };
  return values.map((value) => {
    const step = nextSwipe(state, value);
    state = step.confirmed ? IDLE : step.state;
    return step.confirmed ? '✓' : step.state.value;
  });
}

describe('swipe to confirm', () => {
  it.each([
    {
      name: 'a steady drag from the start confirms at 95',
      press: 'accepted',
      values: [8, 30, 60, 94, 95],
      shown: [8, 30, 60, 94, '✓'],
    },
    { name: 'a quick flick from 10 to 80 resets', press: 'accepted', values: [10, 80], shown: [10, 0] },
    { name: 'a press in the middle does nothing', press: 'ignored', values: [50, 70, 99], shown: [0, 0, 0] },
    {
      name: 'keyboard steps from 0 are accepted',
      press: 'none',
      values: [10, 20, 70, 96],
      shown: [10, 20, 70, '✓'],
    },
    { name: 'a first value beyond 24 without a press resets', press: 'none', values: [25], shown: [0] },
    { name: 'a first value of 24 without a press is kept', press: 'none', values: [24], shown: [24] },
    { name: 'a jump of exactly 60 is kept', press: 'accepted', values: [20, 80], shown: [20, 80] },
  ] as const)('$name', ({ press, values, shown }) => {
    expect(drag(press, [...values])).toEqual(shown);
  });

  it.each([
    [0, 300, 'accepted'],
    [72, 300, 'accepted'],
    [73, 300, 'ignored'],
    [150, 300, 'ignored'],
    [-1, 300, 'ignored'],
    [0, 0, 'ignored'],
  ])('a press %s px from the start of a %s px track is %s', (offset, width, expected) => {
    expect(pressAt(offset, width)).toBe(expected);
  });
});
