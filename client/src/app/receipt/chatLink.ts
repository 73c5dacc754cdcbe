// Opening a chat with a prepared text, with the clipboard as the way out when the link is too
// long for the messaging service or the window cannot be opened.
import { CHAT_LINK_BASE, supportChatLink } from '../supportContact';
import { receiptText } from './receiptTexts';

export const MAX_CHAT_LINK_LENGTH = 2000;

/** The chat address for the digits (none: the service asks for the contact), with the text when given. */
export function chatLink(digits: string | undefined, text?: string, base: string = CHAT_LINK_BASE): string {
  const address = digits ? supportChatLink(digits, base) : base.endsWith('/') ? base : `${base}/`;
  return text === undefined ? address : `${address}?text=${encodeURIComponent(text)}`;
}

export interface ChatDevice {
  /** Opens the address in a new window; false when the browser refused. */
  open: (url: string) => boolean;
  /** Copies the text; false when the clipboard is not available. */
  copy: (text: string) => Promise<boolean>;
}

export interface ChatOutcome {
  tone: 'info' | 'danger';
  message: string;
}

/** Opens the chat; answers the notice to show, or undefined when the chat opened as asked. */
export async function openChat(
  digits: string | undefined,
  text: string,
  device: ChatDevice,
  base: string = CHAT_LINK_BASE,
): Promise<ChatOutcome | undefined> {
  const full = chatLink(digits, text, base);
  if (full.length > MAX_CHAT_LINK_LENGTH && (await device.copy(text))) {
    device.open(chatLink(digits, undefined, base));
    return { tone: 'info', message: receiptText.shareTooLong };
  }
  if (device.open(full)) return undefined;
  return (await device.copy(text))
    ? { tone: 'info', message: receiptText.shareCopied }
    : { tone: 'danger', message: receiptText.sharePopupBlocked };
}

/** The page's window and clipboard. */
export const browserChatDevice: ChatDevice = {
  open: (url) => {
    try {
      // "noopener" would make open() answer null even on success, hiding a blocked popup; the
      // opener link is cut by hand instead.
      const opened = window.open(url, '_blank');
      if (!opened) return false;
      opened.opener = null;
      return true;
    } catch {
      return false;
    }
  },
  copy: async (text) => {
    try {
      if (!navigator.clipboard) return false;
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      return false;
    }
  },
};
