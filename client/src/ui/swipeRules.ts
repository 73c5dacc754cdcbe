// When a swipe-to-confirm control confirms. It guards irreversible actions, so only a deliberate
// drag from the start edge counts: taps in the middle and quick flicks reset it.

export const START_ZONE = 0.24;
export const CONFIRM_AT = 95;
export const MAX_JUMP = 60;

export type Press = 'none' | 'accepted' | 'ignored';

export interface SwipeState {
  value: number;
  press: Press;
}

export const IDLE: SwipeState = { value: 0, press: 'none' };

/** A press counts only when it starts within the first 24% of the track from its start edge. */
export function pressAt(offsetFromStart: number, width: number): Press {
  return width > 0 && offsetFromStart >= 0 && offsetFromStart <= width * START_ZONE ? 'accepted' : 'ignored';
}

export function nextSwipe(state: SwipeState, value: number): { state: SwipeState; confirmed: boolean } {
  const reset = { state: { ...IDLE, press: state.press }, confirmed: false };
  if (!Number.isFinite(value) || state.press === 'ignored') return reset;
  if (Math.abs(value - state.value) > MAX_JUMP) return reset;
  const first = state.value === 0;
  if (first && state.press !== 'accepted' && (value < 1 || value > 100 * START_ZONE)) return reset;
  if (value >= CONFIRM_AT) return { state: { value, press: 'none' }, confirmed: true };
  return { state: { value, press: state.press }, confirmed: false };
}
