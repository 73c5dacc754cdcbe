import { describe, expect, it } from 'vitest';
import { nameForms } from './nameForms';

describe('nameForms', () => {
  it('offers the name with and without the article and the final hamza', () => {
    expect(nameForms('السويداء')).toEqual(
      expect.arrayContaining(['السويداء', 'سويداء', 'السويدا', 'سويدا', 'السويده', 'سويده']),
    );
  });

  it('drops the article from every long word but keeps short ones', () => {
    const forms = nameForms('الصورة الكبرى');
    expect(forms).toContain('صوره كبري');
    expect(nameForms('الم')).toEqual(['الم']);
  });

  it.each([
    ['final يا becomes يه', 'القريا', 'القريه'],
    ['final يه becomes يا', 'الكفريه', 'الكفريا'],
    ['final ه becomes ا', 'عرمان ملحه', 'عرمان ملحا'],
    ['final ا becomes ه', 'شهبا', 'شهبه'],
    ['final ي becomes ا', 'المشنفي', 'المشنفا'],
  ])('%s', (_, name, form) => {
    expect(nameForms(name)).toContain(form);
  });

  it('lists each form once', () => {
    const forms = nameForms('شهبا');
    expect(forms).toEqual([...new Set(forms)]);
  });

  it.each([[''], ['   '], [undefined]])('has no forms for %j', (input) => {
    expect(nameForms(input)).toEqual([]);
  });
});
