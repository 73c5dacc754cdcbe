// The number behind the call button: a mobile the chat service accepts in international form,
// else the first part of the typed text that holds six digits or more.
import { stripInvisibleMarks, toLatinDigits } from '../../../core/rules/typedText';
import { normalizeChatPhone } from '../receipt/chatPhone';

const PART_SEPARATORS = /\/|\||,|،|;|؛|\r?\n| - | أو /;
const TWO_NUMBERS = /^(\+?[\d ]*\d[\d ]*)-(\+?[\d ]*\d[\d ]*)$/;
const digitsOf = (text: string) => text.replace(/\D/g, '');

function splitPart(part: string): string[] {
  const pair = TWO_NUMBERS.exec(part.trim());
  if (pair && digitsOf(pair[1] ?? '').length >= 6 && digitsOf(pair[2] ?? '').length >= 6) {
    return [pair[1] ?? '', pair[2] ?? ''];
  }
  return [part];
}

/** The number to dial, or undefined when the text holds none. */
export function dialablePhone(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const chat = normalizeChatPhone(text);
  if (chat !== undefined) return `+${chat}`;
  const cleaned = toLatinDigits(stripInvisibleMarks(text)).trim();
  for (const part of cleaned.split(PART_SEPARATORS).flatMap(splitPart)) {
    const trimmed = part.trim();
    const digits = digitsOf(trimmed);
    if (digits.length >= 6) return trimmed.startsWith('+') ? `+${digits}` : digits;
  }
  return undefined;
}
