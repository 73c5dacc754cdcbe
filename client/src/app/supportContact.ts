// The support contact of the sign-in screen: deployment settings, empty by default.

export const SUPPORT_PHONE = (import.meta.env.VITE_ZV_SUPPORT_PHONE ?? '').replace(/[^\d]/g, '');
export const CHAT_LINK_BASE = (import.meta.env.VITE_ZV_CHAT_LINK_BASE ?? 'https://wa.me/').trim();

/** A click-to-chat address for the support number, or "" when no number is configured. */
export function supportChatLink(phone: string = SUPPORT_PHONE, base: string = CHAT_LINK_BASE): string {
  const digits = phone.replace(/[^\d]/g, '');
  if (digits === '' || base === '') return '';
  return `${base.endsWith('/') ? base : `${base}/`}${digits}`;
}
