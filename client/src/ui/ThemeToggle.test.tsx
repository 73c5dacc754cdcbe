// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ThemeToggle } from './ThemeToggle';

afterEach(cleanup);

describe('ThemeToggle', () => {
  it.each([
    ['dark', 'التبديل للوضع النهاري', 'الوضع النهاري عالي التباين', 'lucide-sun'],
    ['light', 'التبديل للوضع الليلي', 'الوضع الليلي عالي التباين', 'lucide-moon'],
  ] as const)('in %s mode offers %s', (theme, label, tooltip, icon) => {
    render(<ThemeToggle theme={theme} onToggle={() => undefined} />);
    const button = screen.getByRole('button', { name: label });
    expect(button.getAttribute('title')).toBe(tooltip);
    expect(button.querySelector('svg')?.classList.contains(icon)).toBe(true);
    expect(button.className).toContain('h-11 w-11');
  });

  it('shows the sun in the gold accent', () => {
    render(<ThemeToggle theme="dark" onToggle={() => undefined} />);
    expect(screen.getByRole('button').querySelector('svg')?.classList.contains('text-gold-accent')).toBe(
      true,
    );
  });

  it('vibrates 8 ms and toggles on press', () => {
    const vibrate = vi.fn(() => true);
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    const onToggle = vi.fn();
    render(<ThemeToggle theme="light" onToggle={onToggle} />);
    fireEvent.click(screen.getByRole('button'));
    expect(vibrate).toHaveBeenCalledWith(8);
    expect(onToggle).toHaveBeenCalledTimes(1);
    Reflect.deleteProperty(navigator, 'vibrate');
  });

  it('still toggles where the device cannot vibrate', () => {
    const onToggle = vi.fn();
    render(<ThemeToggle theme="light" onToggle={onToggle} />);
    fireEvent.click(screen.getByRole('button'));
    expect(onToggle).toHaveBeenCalledTimes(1);
  });
});
