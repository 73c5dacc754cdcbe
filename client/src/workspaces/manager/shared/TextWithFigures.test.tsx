// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { TextWithFigures } from './TextWithFigures';

afterEach(cleanup);

function isolated(text: string): string[] {
  const { container } = render(<TextWithFigures text={text} />);
  expect(container.textContent).toBe(text);
  return [...container.querySelectorAll('.zv-num')].map((span) => span.textContent ?? '');
}

describe('figures inside Arabic text', () => {
  it.each([
    ['قنوات · 0933123456', ['0933123456']],
    ['سامر · D2-1017 · ملغاة', ['D2-1017']],
    ['ملغاة · 10,000 ل.س', ['10,000']],
    ['1$ = 11,500 ل.س', ['1$', '11,500']],
    ['ملغاة · −$1.50', ['−$1.50']],
    ['الإشعارات (3 جديد)', ['3']],
    ['بدون أرقام', []],
  ])('isolates %j as %o', (text, runs) => {
    expect(isolated(text)).toEqual(runs);
  });
});
