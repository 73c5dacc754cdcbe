import { describe, expect, it } from 'vitest';
import { dialablePhone } from './dialablePhone';

describe('dialablePhone', () => {
  it.each([
    { text: '0933 123 456 / 011 222 3333', dials: '+963933123456' },
    { text: '٠٩٣٣١٢٣٤٥٦', dials: '+963933123456' },
    { text: '\u200f0933-123-456', dials: '+963933123456' },
    { text: '011 222 3333', dials: '0112223333' },
    { text: '011 222 3333 أو 031 555 666', dials: '0112223333' },
    { text: '12 / 031-555666', dials: '031555666' },
    { text: '011222333-031555666', dials: '011222333' },
    { text: '+90 212 555', dials: '+90212555' },
    { text: '123', dials: undefined },
    { text: 'بدون هاتف', dials: undefined },
    { text: '', dials: undefined },
  ])('$text dials $dials', ({ text, dials }) => {
    expect(dialablePhone(text)).toBe(dials);
  });

  it('does not dial what is not text', () => {
    expect(dialablePhone(undefined)).toBeUndefined();
    expect(dialablePhone(933123456)).toBeUndefined();
  });
});
