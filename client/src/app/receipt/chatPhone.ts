// Phone numbers as shop owners type them, turned into the international digits a click-to-chat
// link needs. Syrian mobiles are recognised in every local form; other countries only when the
// number was typed with its international prefix.

// Zero-width spaces and joiners too: pasted numbers carry them in front of the "+".
const DIRECTION_MARKS = /[\u200b-\u200f\u061c\u202a-\u202e\u2066-\u2069\ufeff]/g;
const CANDIDATE_SEPARATORS = /\/|\||,|،|;|؛|\r?\n| - | أو /;

function latinDigits(text: string): string {
  return text
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06f0-\u06f9]/g, (d) => String(d.charCodeAt(0) - 0x06f0));
}

function acceptCandidate(raw: string): string | undefined {
  const text = raw.trim();
  const international = text.startsWith('+') || text.startsWith('00');
  let digits = text.replace(/\D/g, '');
  if (digits === '') return undefined;
  if (digits.startsWith('00')) digits = digits.slice(2);
  if (/^9630\d{8,}$/.test(digits)) digits = `963${digits.slice(4)}`;
  if (digits.startsWith('963')) return /^9639\d{8}$/.test(digits) ? digits : undefined;
  if (/^09\d{8}$/.test(digits)) return `963${digits.slice(1)}`;
  if (!international && /^9\d{8}$/.test(digits)) return `963${digits}`;
  if (international && /^[1-9]\d{9,14}$/.test(digits)) return digits;
  return undefined;
}

/** International digits without "+", or undefined when no part of the text is a usable number. */
export function normalizeChatPhone(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const cleaned = latinDigits(text.replace(DIRECTION_MARKS, '')).trim();
  for (const candidate of cleaned.split(CANDIDATE_SEPARATORS)) {
    const tries = [candidate, ...candidate.split('-'), ...candidate.trim().split(/\s+/)];
    for (const attempt of tries) {
      const accepted = acceptCandidate(attempt);
      if (accepted !== undefined) return accepted;
    }
  }
  return undefined;
}
