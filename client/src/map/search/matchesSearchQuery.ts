// The test behind every search box: the query is found as typed, as a phone number in local or
// international form, or word by word with prefixes and one typing slip forgiven.
import { normalizeSearchText } from './normalizeSearchText';
import { withinOneEdit } from './withinOneEdit';

/** The normal form with the remaining hamza seats folded and punctuation runs as spaces. */
export function toMatchForm(text: unknown): string {
  return normalizeSearchText(text)
    .replace(/ؤ/g, 'و')
    .replace(/ئ/g, 'ي')
    .replace(/[/|\\,،;؛()[\]]+/g, ' ')
    .replace(/ +/g, ' ')
    .trim();
}

const PHONE_FILLER = /[\s\-_+]/g;
const INTERNATIONAL_PREFIX = /0096309|009639|96309|9639/g;

/** The other spellings of a phone number: with or without the country code and trunk zero. */
function phoneVariants(digits: string): string[] {
  const rest = (length: number) => digits.slice(length);
  if (digits.startsWith('0096309')) return [`09${rest(7)}`, `9639${rest(7)}`];
  if (digits.startsWith('009639')) return [`09${rest(6)}`, `9639${rest(6)}`];
  if (digits.startsWith('96309')) return [`09${rest(5)}`, `9639${rest(5)}`];
  if (digits.startsWith('9639')) return [`0${rest(3)}`];
  if (digits.startsWith('09')) return [`963${rest(1)}`];
  return [];
}

function matchesPhone(text: string, query: string): boolean {
  const digits = query.replace(PHONE_FILLER, '');
  if (!/^\d{3,}$/.test(digits)) return false;
  const compact = text.replace(PHONE_FILLER, '');
  if (compact.includes(digits)) return true;
  const texts = [compact, compact.replace(INTERNATIONAL_PREFIX, '09')];
  return phoneVariants(digits).some((variant) => texts.some((candidate) => candidate.includes(variant)));
}

function wordsOf(text: string): string[] {
  return text.split(/[\s\-_]+/).filter((word) => word !== '');
}

function matchesTextWord(word: string, queryWord: string): boolean {
  if (word.startsWith(queryWord)) return true;
  const length = Array.from(queryWord).length;
  const letters = Array.from(word);
  const prefix = (n: number) => letters.slice(0, n).join('');
  return (
    withinOneEdit(prefix(length), queryWord) ||
    withinOneEdit(prefix(length + 1), queryWord) ||
    (length >= 4 && withinOneEdit(prefix(length - 1), queryWord)) ||
    withinOneEdit(word, queryWord)
  );
}

function matchesWords(text: string, query: string): boolean {
  const textWords = wordsOf(text);
  return wordsOf(query).every(
    (queryWord) =>
      text.includes(queryWord) ||
      (Array.from(queryWord).length >= 3 && textWords.some((word) => matchesTextWord(word, queryWord))),
  );
}

export function matchesSearchQuery(text: unknown, query: unknown): boolean {
  const q = toMatchForm(query);
  if (q === '') return true;
  const t = toMatchForm(text);
  if (t === '') return false;
  if (t.includes(q)) return true;
  return matchesPhone(t, q) || matchesWords(t, q);
}
