// The weight a driver enters on the keypad or in the text field, kept as a kilogram text of at
// most five integer digits and three decimals.
import { formatMilli } from '../../../core/store';
import { toLatinDigits } from '../../../core/rules/typedText';

export interface WeightEntry {
  text: string;
  /** Right after the editor opens the first key replaces the text. */
  fresh: boolean;
}

export type WeightKey =
  '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | '.' | 'backspace' | 'clear';

const ACCEPTED = /^\d{0,5}(\.\d{0,3})?$/;

const accept = (entry: WeightEntry, text: string): WeightEntry =>
  ACCEPTED.test(text) ? { text, fresh: false } : entry;

export function pressWeightKey(entry: WeightEntry, key: WeightKey): WeightEntry {
  if (key === 'clear') return { text: '', fresh: false };
  if (key === 'backspace') return { text: entry.fresh ? '' : entry.text.slice(0, -1), fresh: false };
  const current = entry.fresh ? '' : entry.text;
  if (key === '.') {
    if (current.includes('.')) return { ...entry, fresh: false };
    return accept(entry, current === '' ? '0.' : `${current}.`);
  }
  return accept(entry, current === '0' ? key : `${current}${key}`);
}

/** Typing in the field: Arabic digits and the comma-like marks become the plain decimal form. */
export function typeWeightText(entry: WeightEntry, typed: string): WeightEntry {
  const text = toLatinDigits(typed)
    .replace(/[\u060C,\u066B]/g, '.')
    .trim();
  return accept(entry, text);
}

const STANDARD_PRESETS_MILLI = [250, 500, 1000, 2000, 5000];
const MAX_PRESETS = 5;

/** The package weight first, then the usual weights that differ from it, five at most. */
export function weightPresetsMilli(packageWeightMilli: number): number[] {
  const packageWeight =
    Number.isFinite(packageWeightMilli) && packageWeightMilli > 0 ? Math.round(packageWeightMilli) : 0;
  const standard = STANDARD_PRESETS_MILLI.filter((milli) => Math.abs(milli - packageWeight) >= 0.5);
  return (packageWeight > 0 ? [packageWeight, ...standard] : standard).slice(0, MAX_PRESETS);
}

export const presetText = (milli: number) => formatMilli(milli);
