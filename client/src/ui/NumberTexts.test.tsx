// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { DateTimeText, LtrText, MoneyText, NumericText, QuantityText, RateText } from './NumberTexts';

afterEach(cleanup);

/** Each isolated figure span as [text], other text as it reads. */
function parts(element: HTMLElement): string[] {
  return Array.from(element.firstElementChild?.childNodes ?? [element.firstChild as Node])
    .map((node) =>
      node instanceof HTMLElement && node.classList.contains('zv-num')
        ? `[${node.textContent}]`
        : (node.textContent?.trim() ?? ''),
    )
    .filter((part) => part !== '');
}

function shown(ui: React.ReactElement): string[] {
  const { container } = render(ui);
  const root = container.firstElementChild as HTMLElement;
  if (root.classList.contains('zv-num')) {
    expect(root.getAttribute('dir')).toBe('ltr');
    return [`[${root.textContent}]`];
  }
  return parts(container);
}

describe('number components', () => {
  it.each([
    ['NumericText with a unit', <NumericText value="12 كغ" />, ['[12]', 'كغ']],
    ['NumericText with Latin letters', <NumericText value="12 kg" />, ['[12 kg]']],
    ['MoneyText in dollars', <MoneyText value={-150} cur="USD" />, ['[−$1.50]']],
    ['MoneyText in pounds', <MoneyText value={1234567} cur="SYP" />, ['[1,234,567]', 'ل.س']],
    ['MoneyText in an unknown currency', <MoneyText value={10} cur="EUR" />, ['[10]', 'ل.س']],
    [
      'QuantityText by weight',
      <QuantityText unit="kg" quantity={1} quantityMilli={2250} />,
      ['[2.250]', 'كغ'],
    ],
    ['QuantityText in cartons', <QuantityText unit="carton" quantity={3} />, ['[3]', 'كرتونة']],
    ['RateText', <RateText sypPerUsd={11500} />, ['[1$]', '=', '[11,500]', 'ل.س']],
    ['LtrText', <LtrText value="+963 944 000 111" />, ['[+963 944 000 111]']],
    ['DateTimeText', <DateTimeText iso="2025-01-31" mode="date" />, ['[2025-01-31]']],
  ])('%s', (_, ui, expected) => {
    expect(shown(ui)).toEqual(expected);
  });

  it.each([
    ['a blank LtrText', <LtrText value="  " />],
    ['a missing LtrText', <LtrText value={null} />],
    ['an unreadable DateTimeText', <DateTimeText iso="soon" />],
  ])('shows the empty mark for %s outside any figure span', (_, ui) => {
    const { container } = render(ui);
    expect(container.textContent).toBe('—');
    expect(container.querySelector('.zv-num')).toBeNull();
  });
});
