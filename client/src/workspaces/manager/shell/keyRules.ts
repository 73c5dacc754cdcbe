// Which key presses open the command bar, and what one back action closes first.

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

/** Ctrl+K or Cmd+K, with either letter case and on an Arabic keyboard layout alike. */
export function isCommandBarToggle(press: KeyPress & { code?: string }): boolean {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return false;
  return press.key.toLowerCase() === 'k' || press.code === 'KeyK';
}

function isEditable(target: EventTarget | null): boolean {
  if (typeof Element === 'undefined' || !(target instanceof Element)) return false;
  if (target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]')) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

export interface SlashBlockers {
  /** Any modal layer of the page. */
  modalOpen: boolean;
  commandBarOpen: boolean;
  rateDialogOpen: boolean;
}

/** "/" opens the bar only outside typing, with no modifier and nothing else open. */
export function opensOnSlash(press: KeyPress, blockers: SlashBlockers): boolean {
  if (press.key !== '/' || press.ctrlKey || press.metaKey || press.altKey) return false;
  if (isEditable(press.target)) return false;
  return !blockers.modalOpen && !blockers.commandBarOpen && !blockers.rateDialogOpen;
}

/** The layers one back action closes, topmost first. */
export const BACK_LAYERS = ['commandBar', 'notifications', 'menu', 'rateDialog'] as const;
export type BackLayer = (typeof BACK_LAYERS)[number];

/** What a back action does: close the topmost open layer, else go home, else nothing. */
export function backAction(
  open: Readonly<Record<BackLayer, boolean>>,
  atHome: boolean,
): BackLayer | 'home' | null {
  const layer = BACK_LAYERS.find((name) => open[name]);
  if (layer !== undefined) return layer;
  return atHome ? null : 'home';
}
