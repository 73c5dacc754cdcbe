// One normal form for everything a search box compares, so that the usual variations of Arabic
// writing (hamza forms, tā' marbūṭa, final yā', diacritics, Persian letters, digits) meet.
import { stripInvisibleMarks, toLatinDigits } from '../../core/rules/typedText';

const ARABIC_MARKS = /[\u0610-\u061A\u064B-\u065F\u0670\u06D6-\u06ED\u0640]/g;

const LETTER_FORMS: Readonly<Record<string, string>> = {
  أ: 'ا',
  إ: 'ا',
  آ: 'ا',
  ٱ: 'ا',
  ة: 'ه',
  ى: 'ي',
  '\u06CC': 'ي',
  '\u06A9': 'ك',
};
const LETTER_FORM_PATTERN = new RegExp(`[${Object.keys(LETTER_FORMS).join('')}]`, 'g');

export function normalizeSearchText(text: unknown): string {
  if (typeof text !== 'string' || text === '') return '';
  const folded = stripInvisibleMarks(text.normalize('NFKC').toLowerCase())
    .replace(ARABIC_MARKS, '')
    .replace(LETTER_FORM_PATTERN, (letter) => LETTER_FORMS[letter] ?? letter);
  return toLatinDigits(folded).replace(/\s+/g, ' ').trim();
}
