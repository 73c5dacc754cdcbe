import { ArrowRight } from 'lucide-react';
import { useRef, useState, type ChangeEvent, type PointerEvent } from 'react';
import { haptic } from './haptic';
import { IDLE, nextSwipe, pressAt, type SwipeState } from './swipeRules';

export interface SwipeToConfirmProps {
  label: string;
  disabled?: boolean;
  onConfirmed: () => unknown;
}

export function SwipeToConfirm({ label, disabled = false, onConfirmed }: SwipeToConfirmProps) {
  const [state, setState] = useState<SwipeState>(IDLE);
  const [running, setRunning] = useState(false);
  const trackRef = useRef<HTMLDivElement>(null);
  const progress = state.value / 100;

  function onPointerDown(event: PointerEvent<HTMLInputElement>) {
    const track = trackRef.current;
    if (!track || running) return;
    const rect = track.getBoundingClientRect();
    const rtl = getComputedStyle(track).direction === 'rtl';
    const press = pressAt(rtl ? rect.right - event.clientX : event.clientX - rect.left, rect.width);
    // A press outside the start zone must not move the thumb to where it landed.
    if (press === 'ignored') event.preventDefault();
    setState({ value: 0, press });
  }

  async function onChange(event: ChangeEvent<HTMLInputElement>) {
    if (running) return;
    const step = nextSwipe(state, Number(event.target.value));
    if (!step.confirmed) {
      setState(step.state);
      return;
    }
    haptic([18, 35, 18]);
    setRunning(true);
    setState({ value: 100, press: 'none' });
    try {
      await onConfirmed();
    } finally {
      setRunning(false);
      setState(IDLE);
    }
  }

  function release() {
    if (!running) setState(IDLE);
  }

  return (
    <div
      ref={trackRef}
      className={`relative min-h-13 w-full select-none overflow-hidden rounded-2xl border border-danger/40 bg-danger-soft ${
        disabled ? 'opacity-50' : ''
      }`}
    >
      <div
        className="absolute inset-y-0 start-0 bg-danger-fill/25"
        style={{ width: `${progress * 100}%` }}
        aria-hidden="true"
      />
      <div
        className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center ps-12 text-danger"
        aria-hidden="true"
      >
        <span className="text-sm font-extrabold">{running ? 'جاري التنفيذ...' : label}</span>
        <span className="text-[11px] font-medium opacity-80">اسحب للتأكيد</span>
      </div>
      <div
        className="pointer-events-none absolute top-1 flex h-11 w-11 items-center justify-center rounded-xl bg-danger-fill text-on-danger shadow"
        style={{ insetInlineStart: `calc(4px + (100% - 52px) * ${progress})` }}
        aria-hidden="true"
      >
        <ArrowRight className="h-5 w-5 rtl:-scale-x-100" />
      </div>
      <input
        type="range"
        min={0}
        max={100}
        step={1}
        value={state.value}
        aria-label={label}
        disabled={disabled || running}
        onPointerDown={onPointerDown}
        onChange={(event) => void onChange(event)}
        onPointerUp={release}
        onPointerCancel={release}
        onPointerLeave={release}
        className="absolute inset-0 h-full w-full cursor-pointer opacity-0 disabled:cursor-not-allowed"
      />
    </div>
  );
}
