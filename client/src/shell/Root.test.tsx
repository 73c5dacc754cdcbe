// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { db } from '../store';
import { BOOT_SPLASH_ID } from './bootSplash';
import { Root } from './Root';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = '';
  document.body.innerHTML = `<div id="${BOOT_SPLASH_ID}" aria-hidden="true"></div>`;
});

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});

function renderRoot() {
  const mount = document.createElement('div');
  document.body.append(mount);
  return render(<Root />, { container: mount });
}

describe('Root', () => {
  it('opens the database, seeds the map packs and then lifts the splash', async () => {
    renderRoot();
    await screen.findByRole('button', { name: 'التبديل للوضع الليلي' });
    expect(await db.mapPacks.count()).toBe(3);
    expect(document.getElementById(BOOT_SPLASH_ID)?.classList.contains('zv-splash-hide')).toBe(true);
    await waitFor(() => expect(document.getElementById(BOOT_SPLASH_ID)).toBeNull());
  });

  it('starts from the stored theme and remembers a toggle', async () => {
    localStorage.setItem('zv_theme', 'dark');
    renderRoot();
    const toggle = await screen.findByRole('button', { name: 'التبديل للوضع النهاري' });
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    fireEvent.click(toggle);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(localStorage.getItem('zv_theme')).toBe('light');
    expect(screen.getByRole('button', { name: 'التبديل للوضع الليلي' })).toBeTruthy();
  });

  it('writes the light theme back when storage held another value', async () => {
    localStorage.setItem('zv_theme', 'DARK');
    renderRoot();
    await screen.findByRole('button', { name: 'التبديل للوضع الليلي' });
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(localStorage.getItem('zv_theme')).toBe('light');
  });
});
