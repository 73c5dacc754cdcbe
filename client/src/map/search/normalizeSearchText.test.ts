import { describe, expect, it } from 'vitest';
import { normalizeSearchText } from './normalizeSearchText';

describe('normalizeSearchText', () => {
  it('gives the same text for the hamza, plain and Persian-yeh spellings of a name', () => {
    const forms = ['إبراهيم', 'ابراهيم', 'ابراهیم'].map(normalizeSearchText);
    expect(new Set(forms)).toEqual(new Set(['ابراهيم']));
  });

  it.each([
    ['alef forms', 'أحمد آمنة إسلام ٱلله', 'احمد امنه اسلام الله'],
    ['tā marbūṭa and alif maqṣūra', 'مدرسة مصطفى', 'مدرسه مصطفي'],
    ['Persian kaf', 'کمال', 'كمال'],
    ['diacritics and tatweel', 'مُحَمّـــد', 'محمد'],
    ['superscript alef and Quranic marks', 'رحمٰن\u06D6', 'رحمن'],
    ['Arabic-Indic digits', '٠١٢٣٤٥٦٧٨٩', '0123456789'],
    ['Extended Arabic-Indic digits', '۰۹۳۳', '0933'],
    ['direction marks', '\u200Fشهبا\u202B \u2066x\u2069\u061C\uFEFF', 'شهبا x'],
    ['case and spaces', '  As-Suwayda \t  City\n', 'as-suwayda city'],
    ['presentation forms (NFKC)', '\uFEE3\uFEAE\uFEDC\uFEDF', 'مركل'],
    ['full-width Latin (NFKC)', 'ＡＢＣ', 'abc'],
  ])('folds %s', (_, input, expected) => {
    expect(normalizeSearchText(input)).toBe(expected);
  });

  it.each([[undefined], [null], [42], [''], [['شهبا']]])('gives "" for %j', (input) => {
    expect(normalizeSearchText(input)).toBe('');
  });

  it('leaves hamza seats ؤ and ئ alone (only the match form folds them)', () => {
    expect(normalizeSearchText('مؤسسة بئر')).toBe('مؤسسه بئر');
  });
});
