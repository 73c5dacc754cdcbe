// The device's thermal paper width and the printer compatibility flag, kept in browser storage.
import { readKey, writeKey, type KeyValueStore } from '../browserStorage';
import type { Currency } from '../../core/store/records';

export const THERMAL_WIDTH_KEY = 'zv_thermal_width_px';
export const BT_COMPAT_MODE_KEY = 'zv_bt_compat_mode';

export type ThermalWidth = 384 | 576;
export type PaperMode = '58mm' | '80mm' | 'a4';

export function readThermalWidth(store: KeyValueStore | undefined): ThermalWidth {
  return readKey(store, THERMAL_WIDTH_KEY) === '576' ? 576 : 384;
}

export function writeThermalWidth(store: KeyValueStore | undefined, width: ThermalWidth): void {
  writeKey(store, THERMAL_WIDTH_KEY, String(width));
}

export function readCompatMode(store: KeyValueStore | undefined): boolean {
  return readKey(store, BT_COMPAT_MODE_KEY) === '1';
}

export function writeCompatMode(store: KeyValueStore | undefined, on: boolean): void {
  writeKey(store, BT_COMPAT_MODE_KEY, on ? '1' : '0');
}

export function paperOfWidth(width: ThermalWidth): PaperMode {
  return width === 576 ? '80mm' : '58mm';
}

/** Dots across the thermal head for a paper (A4 is never rastered; it counts as the narrow one). */
export function widthOfPaper(paper: PaperMode): ThermalWidth {
  return paper === '80mm' ? 576 : 384;
}

/** A width a printer reported, when it is one of the two supported. */
export function knownThermalWidth(value: unknown): ThermalWidth | undefined {
  return value === 384 || value === 576 ? value : undefined;
}

/** Header fields one under another: the narrow paper, and 80 mm with the longer pound figures. */
export function stacksHeader(paper: PaperMode, currency: Currency): boolean {
  return paper === '58mm' || (paper === '80mm' && currency === 'SYP');
}

/** Lines as a four-column table where the paper is wide enough for the figures. */
export function usesItemTable(paper: PaperMode, currency: Currency): boolean {
  return paper === 'a4' || (paper === '80mm' && currency === 'USD');
}
