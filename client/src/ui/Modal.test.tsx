// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';
import { openLayerCount } from './modalLayer';

beforeEach(() => {
  document.body.style.overflow = 'auto';
});
afterEach(cleanup);

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

function Stacked({ onCloseOuter, onCloseInner }: { onCloseOuter: () => void; onCloseInner: () => void }) {
  const [outer, setOuter] = useState(true);
  const [inner, setInner] = useState(true);
  return (
    <>
      <button type="button">outside</button>
      {outer ? (
        <Modal
          title="الخارجي"
          onClose={() => {
            onCloseOuter();
            setOuter(false);
          }}
        >
          <button type="button">outer action</button>
          {inner ? (
            <Modal
              title="الداخلي"
              onClose={() => {
                onCloseInner();
                setInner(false);
              }}
            >
              <button type="button">inner action</button>
            </Modal>
          ) : null}
        </Modal>
      ) : null}
    </>
  );
}

describe('Modal', () => {
  it('is a modal dialog labelled by its title and described by its subtitle', () => {
    render(
      <Modal title="حركات بانتظار الإرسال" subtitle="توجد بيانات" onClose={() => undefined}>
        نص
      </Modal>,
    );
    const dialog = screen.getByRole('dialog', { name: 'حركات بانتظار الإرسال' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(dialog.getAttribute('aria-describedby') ?? '')?.textContent).toBe(
      'توجد بيانات',
    );
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('حركات بانتظار الإرسال');
  });

  it('with two stacked dialogs closes only the top one on Escape and restores scrolling after both', () => {
    const onCloseOuter = vi.fn();
    const onCloseInner = vi.fn();
    render(<Stacked onCloseOuter={onCloseOuter} onCloseInner={onCloseInner} />);
    expect(openLayerCount()).toBe(2);
    expect(document.body.style.overflow).toBe('hidden');

    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onCloseInner).toHaveBeenCalledTimes(1);
    expect(onCloseOuter).not.toHaveBeenCalled();
    expect(document.body.style.overflow).toBe('hidden');

    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onCloseOuter).toHaveBeenCalledTimes(1);
    expect(openLayerCount()).toBe(0);
    expect(document.body.style.overflow).toBe('auto');
  });

  it.each(['the backdrop', 'the close button'])('closes from %s unless closing is prevented', (control) => {
    for (const preventClose of [false, true]) {
      const onClose = vi.fn();
      const { unmount } = render(<Modal title="t" onClose={onClose} preventClose={preventClose} />);
      const target =
        control === 'the backdrop'
          ? (document.querySelector('.zv-modal-backdrop') as Element)
          : screen.getByRole('button', { name: 'إغلاق' });
      fireEvent.click(target);
      fireEvent.keyDown(document, { key: 'Escape' });
      expect(onClose).toHaveBeenCalledTimes(preventClose ? 0 : 2);
      unmount();
    }
  });

  it('moves the focus into the panel, cycles Tab inside it and gives the focus back on close', async () => {
    function Host() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            open
          </button>
          {open ? (
            <Modal title="t" onClose={() => setOpen(false)}>
              <input aria-label="first field" />
              <button type="button" disabled>
                disabled
              </button>
              <button type="button" hidden>
                hidden
              </button>
              <a href="/x">last link</a>
            </Modal>
          ) : null}
        </>
      );
    }
    render(<Host />);
    const opener = screen.getByRole('button', { name: 'open' });
    opener.focus();
    fireEvent.click(opener);
    await nextFrame();
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement).toBe(dialog);

    const close = screen.getByRole('button', { name: 'إغلاق' });
    const link = screen.getByRole('link', { name: 'last link' });
    link.focus();
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(link);

    opener.focus();
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(close);

    fireEvent.keyDown(document, { key: 'Escape' });
    await nextFrame();
    expect(document.activeElement).toBe(opener);
  });
});
