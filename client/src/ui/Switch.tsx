import { useId } from 'react';
import { haptic } from './haptic';

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  label?: string;
  id?: string;
}

/** The knob sits at the reading start when off and at the reading end when on, in either direction. */
export function Switch({ checked, onChange, disabled = false, label, id }: SwitchProps) {
  const generated = useId();
  const switchId = id ?? generated;
  const labelId = `${switchId}-label`;
  return (
    <span className="inline-flex min-h-11 items-center gap-3">
      <button
        id={switchId}
        type="button"
        role="switch"
        aria-checked={checked}
        {...(label === undefined ? {} : { 'aria-labelledby': labelId })}
        disabled={disabled}
        onClick={() => {
          haptic(8);
          onChange(!checked);
        }}
        className={`inline-flex h-11 w-14 shrink-0 items-center rounded-full focus-visible:outline-2 focus-visible:outline-brand-deep disabled:pointer-events-none disabled:opacity-50`}
      >
        <span
          className={`flex h-7 w-12 items-center rounded-full p-0.5 transition-colors ${
            checked ? 'justify-end bg-brand' : 'justify-start bg-border-strong/50'
          }`}
        >
          <span className="h-6 w-6 rounded-full bg-white shadow" />
        </span>
      </button>
      {label === undefined ? null : (
        <label id={labelId} htmlFor={switchId} className="text-sm font-bold text-ink-primary">
          {label}
        </label>
      )}
    </span>
  );
}
