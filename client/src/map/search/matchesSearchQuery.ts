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

function wordsOf(text: string): string[] {
  return text.split(/[\s\-_]+/).filter((word) => word !== '');
}

/** A query in match form with what every text is tested against, worked out once. */
interface PreparedQuery {
  form: string;
  /** The typed digits when the query reads as a phone number. */
  phoneDigits: string | undefined;
  phoneVariants: string[];
  words: QueryWord[];
}

interface QueryWord {
  word: string;
  letters: number;
  leading: [number | undefined, number | undefined];
}

function prepareQuery(form: string): PreparedQuery {
  const digits = form.replace(PHONE_FILLER, '');
  const phone = /^\d{3,}$/.test(digits);
  return {
    form,
    phoneDigits: phone ? digits : undefined,
    phoneVariants: phone ? phoneVariants(digits) : [],
    words: wordsOf(form).map((word) => ({
      word,
      letters: Array.from(word).length,
      leading: leadingPair(word),
    })),
  };
}

interface MatchText {
  form: string;
  words: string[];
}

function matchText(text: unknown): MatchText {
  const form = toMatchForm(text);
  return { form, words: wordsOf(form) };
}

function matchesPhone(text: string, query: PreparedQuery): boolean {
  const digits = query.phoneDigits;
  if (digits === undefined) return false;
  const compact = text.replace(PHONE_FILLER, '');
  if (compact.includes(digits)) return true;
  const texts = [compact, compact.replace(INTERNATIONAL_PREFIX, '09')];
  return query.phoneVariants.some((variant) => texts.some((candidate) => candidate.includes(variant)));
}

/** The first two characters, as code points. */
function leadingPair(text: string): [number | undefined, number | undefined] {
  const first = text.codePointAt(0);
  if (first === undefined) return [undefined, undefined];
  return [first, text.codePointAt(first > 0xffff ? 2 : 1)];
}

/**
 * Whether a word may be within one slip of the query word (or of a prefix of it) at all: a single
 * slip keeps the first character, or the second, or swaps the two, or moves them by one place.
 * Most words of a list fail here, before any letter-by-letter comparison.
 */
function mayBeOneSlip(word: string, [q0, q1]: readonly [number | undefined, number | undefined]): boolean {
  const [w0, w1] = leadingPair(word);
  return w0 === q0 || w1 === q1 || w0 === q1 || w1 === q0;
}

function matchesTextWord(word: string, queryWord: QueryWord): boolean {
  const { word: typed, letters: length, leading } = queryWord;
  if (word.startsWith(typed)) return true;
  if (!mayBeOneSlip(word, leading)) return false;
  const letters = Array.from(word);
  const prefix = (n: number) => letters.slice(0, n).join('');
  return (
    withinOneEdit(prefix(length), typed) ||
    withinOneEdit(prefix(length + 1), typed) ||
    (length >= 4 && withinOneEdit(prefix(length - 1), typed)) ||
    withinOneEdit(word, typed)
  );
}

function matchesWords(text: MatchText, query: PreparedQuery): boolean {
  return query.words.every(
    (queryWord) =>
      text.form.includes(queryWord.word) ||
      (queryWord.letters >= 3 && text.words.some((word) => matchesTextWord(word, queryWord))),
  );
}

function matchesPrepared(text: MatchText, query: PreparedQuery): boolean {
  if (text.form === '') return false;
  if (text.form.includes(query.form)) return true;
  return matchesPhone(text.form, query) || matchesWords(text, query);
}

// Lists are searched again on every keystroke; their texts change far less often than the query.
const MATCH_TEXT_CACHE_LIMIT = 100_000;
const matchTexts = new Map<string, MatchText>();

function rememberedMatchText(text: unknown): MatchText {
  if (typeof text !== 'string') return matchText(text);
  let prepared = matchTexts.get(text);
  if (prepared === undefined) {
    if (matchTexts.size >= MATCH_TEXT_CACHE_LIMIT) matchTexts.clear();
    prepared = matchText(text);
    matchTexts.set(text, prepared);
  }
  return prepared;
}

/** The test for one query, to run over many texts. */
export function queryMatcher(query: unknown): (text: unknown) => boolean {
  const form = toMatchForm(query);
  if (form === '') return () => true;
  const prepared = prepareQuery(form);
  return (text) => matchesPrepared(rememberedMatchText(text), prepared);
}

export function matchesSearchQuery(text: unknown, query: unknown): boolean {
  return queryMatcher(query)(text);
}
