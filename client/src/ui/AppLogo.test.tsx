// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { AppLogo } from './AppLogo';

afterEach(cleanup);

describe('AppLogo', () => {
  it('gives every colour instance its own gradient', () => {
    render(
      <>
        <AppLogo />
        <AppLogo size={56} />
      </>,
    );
    const logos = screen.getAllByRole('img', { name: 'Zelvora' });
    const ids = logos.map((logo) => logo.querySelector('linearGradient')?.id ?? '');
    expect(ids.every((id) => /^zv_grad_[\w-]+$/.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(2);
    expect(logos.map((logo) => logo.getAttribute('width'))).toEqual(['36', '56']);
    logos.forEach((logo, index) => {
      expect(logo.querySelector('rect')?.getAttribute('fill')).toBe(`url(#${ids[index]})`);
    });
  });

  it('draws the monochrome mark without a gradient', () => {
    render(<AppLogo monochrome />);
    const logo = screen.getByRole('img', { name: 'Zelvora' });
    expect(logo.querySelector('linearGradient')).toBeNull();
    expect(Array.from(logo.querySelectorAll('rect, circle'), (shape) => shape.getAttribute('fill'))).toEqual([
      '#000000',
      '#FFFFFF',
      '#000000',
    ]);
  });
});
