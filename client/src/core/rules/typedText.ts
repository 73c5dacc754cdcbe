// Clean-up shared by every place where people type or paste text: invisible direction marks
// copied from chat apps, and digits typed on an Arabic keyboard.

const INVISIBLE_MARKS = /[\u200B-\u200F\u202A-\u202E\u2066-\u2069\u061C\uFEFF]/g;

export function stripInvisibleMarks(text: string): string {
  return text.replace(INVISIBLE_MARKS, '');
}

/** Arabic-Indic (U+0660…) and Extended Arabic-Indic (U+06F0…) digits as ASCII digits. */
export function toLatinDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06F0-\u06F9]/g, (digit) => {
    const code = digit.charCodeAt(0);
    return String(code - (code >= 0x06f0 ? 0x06f0 : 0x0660));
  });
}
