// The spellings under which a place name is looked up: with and without the article "ال", with
// the final hamza of "اء" dropped, and with the final letters people swap when typing quickly.
import { normalizeSearchText } from './normalizeSearchText';

const ARTICLE = 'ال';
const FINAL_HAMZA = /اء(?=\s|$)/g;
const FINAL_LETTER_SWAPS: ReadonlyArray<readonly [RegExp, string]> = [
  [/يا(?=\s|$)/g, 'يه'],
  [/يه(?=\s|$)/g, 'يا'],
  [/ه(?=\s|$)/g, 'ا'],
  [/ا(?=\s|$)/g, 'ه'],
  [/ي(?=\s|$)/g, 'ا'],
];

function withoutArticles(text: string): string {
  return text
    .split(' ')
    .map((word) => (word.length >= 4 && word.startsWith(ARTICLE) ? word.slice(ARTICLE.length) : word))
    .join(' ');
}

function addWithArticleForms(forms: Set<string>, text: string): void {
  forms.add(text);
  forms.add(withoutArticles(text));
  if (text.startsWith(ARTICLE) && text.length >= 4) forms.add(text.slice(ARTICLE.length));
}

export function nameForms(text: unknown): string[] {
  const normal = normalizeSearchText(text);
  if (normal === '') return [];
  const forms = new Set<string>();
  addWithArticleForms(forms, normal);
  const plain = normal.replace(FINAL_HAMZA, 'ا');
  addWithArticleForms(forms, plain);
  for (const [ending, replacement] of FINAL_LETTER_SWAPS) {
    ending.lastIndex = 0;
    if (ending.test(plain)) addWithArticleForms(forms, plain.replace(ending, replacement));
  }
  return [...forms];
}
