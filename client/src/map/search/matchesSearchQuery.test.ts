import { describe, expect, it } from 'vitest';
import { matchesSearchQuery, queryMatcher, toMatchForm } from './matchesSearchQuery';

describe('toMatchForm', () => {
  it('folds hamza seats and turns punctuation runs into single spaces', () => {
    expect(toMatchForm(' سوق/المؤسسة||(بئر)، شارع; ٣ [أ] ')).toBe('سوق الموسسه بير شارع 3 ا');
  });
});

describe('matchesSearchQuery', () => {
  it.each([
    ['empty query', 'أي نص', '', true],
    ['blank query', 'أي نص', '  \u200F ', true],
    ['empty text', '', 'شهبا', false],
    ['non-text text', null, 'شهبا', false],
    ['substring', 'محل الأمانة للمواد الغذائية', 'الامانه', true],
    ['hamza seat folded', 'مؤسسة النور', 'موسسه', true],
    ['tā marbūṭa typed as hā', 'المزرعة', 'مزرعه', true],
    ['two-letter word missing from the text', 'محل الأمانة', 'كو', false],
    ['two-letter word present', 'محل الأمانة', 'مح', true],
    ['word order does not matter', 'سوبر ماركت النجمة', 'النجمه سوبر', true],
    ['every word must match', 'سوبر ماركت النجمة', 'النجمه صيدليه', false],
    ['prefix of a word', 'بقالية الأصدقاء', 'بقا الاصد', true],
    ['slip inside a prefix', 'بقالية الأصدقاء', 'بقاليت', true],
    ['slip in a whole word', 'سويداء', 'سوبداء', true],
    ['adjacent letters swapped', 'مطعم الشام', 'مطمع', true],
    ['two slips are too many', 'مطعم الشام', 'مكتب', false],
    ['slip in the first letter', 'بقالية الأصدقاء', 'نقالية', true],
    ['first two letters swapped', 'بقالية الأصدقاء', 'قبالية', true],
    ['first letter missing', 'بقالية الأصدقاء', 'قالية', true],
    ['a letter too many at the front', 'مطعم الشام', 'امطعم', true],
    ['a slip in both first letters is two', 'مطعم الشام', 'نكعم', false],
    ['short query words get no slip', 'مطعم الشام', 'مط شم', false],
    ['query words split at hyphen and underscore', 'abu-ali market', 'ali_mark', true],
    ['Arabic-Indic digits against Latin ones', 'محل 24', '٢٤', true],
    ['Latin case is ignored', 'As-Suwayda Market', 'MARKET', true],
  ])('%s', (_, text, query, expected) => {
    expect(matchesSearchQuery(text, query)).toBe(expected);
  });

  describe('phone numbers', () => {
    it.each([
      ['local query, international text', '+963 933 123 456', '0933123456', true],
      ['international query, local text', '0933123456', '963933123456', true],
      ['00963 query, local text', '0933123456', '00963933123456', true],
      ['0096309 query, local text', '0933123456', '0096309 33123456', true],
      ['96309 query, international text', '+963933123456', '9630933123456', true],
      ['local text with separators', '0933-123-456', '0933 123 456', true],
      ['text written 009639', '00963933123456', '0933123456', true],
      ['text written 0096309', '0096309-33123456', '963933123456', true],
      ['a part of the number', 'هاتف 0933123456', '123 456', true],
      ['Arabic-Indic digits', '+963 933 123 456', '٠٩٣٣١٢٣٤٥٦', true],
      ['another number', '+963 933 123 456', '0944123456', false],
      ['another number in international form', '0933123456', '963944123456', false],
    ])('%s', (_, text, query, expected) => {
      expect(matchesSearchQuery(text, query)).toBe(expected);
    });

    it('does not treat two digits as a phone number', () => {
      expect(matchesSearchQuery('+963 933', '09')).toBe(false);
    });
  });
});

describe('queryMatcher', () => {
  it('keeps the same answers over a list searched again, with texts it has seen before', () => {
    const texts = ['مؤسسة النور', 'المزرعة', '+963 933 123 456', '', null, 'مطعم الشام', 'مطعم الشام'];
    const answers = (query: string) => texts.map(queryMatcher(query));
    for (const query of ['موسسه', 'مزرعه', '0933123456', 'مطمع', '', 'شام']) {
      const expected = texts.map((text) => matchesSearchQuery(text, query));
      expect(answers(query)).toEqual(expected);
      expect(answers(query)).toEqual(expected);
    }
    expect(answers('مطمع')).toEqual([false, false, false, false, false, true, true]);
  });
});
