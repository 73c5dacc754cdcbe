// One page-wide stack of open layers (dialogs, sheets, popovers): only the top layer answers
// Escape and keeps the focus, and the page stops scrolling while any layer is open.
import { createContext, useContext, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

export interface ModalLayerOptions {
  trapFocus?: boolean;
  initialFocusRef?: RefObject<HTMLElement | null>;
  panelRef?: RefObject<HTMLElement | null>;
}

interface Layer {
  depth: number;
}

const stack: Layer[] = [];
let savedOverflow = '';

/**
 * How many layers enclose a component. A dialog opened together with the dialog around it
 * mounts first (React runs inner effects first), yet it belongs above it.
 */
export const LayerDepthContext = createContext(0);

function push(layer: Layer): void {
  const above = stack.findIndex((other) => other.depth > layer.depth);
  stack.splice(above === -1 ? stack.length : above, 0, layer);
}

const FOCUSABLE = [
  'button:not([disabled])',
  'a[href]',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

function isVisible(element: HTMLElement): boolean {
  if (element.closest('[hidden]')) return false;
  const style = getComputedStyle(element);
  return style.display !== 'none' && style.visibility !== 'hidden';
}

export function focusableIn(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(isVisible);
}

function keepFocusInside(event: KeyboardEvent, panel: HTMLElement | null | undefined): void {
  if (!panel) return;
  const items = focusableIn(panel);
  const first = items[0];
  const last = items[items.length - 1];
  if (!first || !last) {
    event.preventDefault();
    panel.focus({ preventScroll: true });
    return;
  }
  const active = document.activeElement;
  if (!(active instanceof Node) || !panel.contains(active)) {
    event.preventDefault();
    (event.shiftKey ? last : first).focus();
  } else if (event.shiftKey && (active === first || active === panel)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

export function openLayerCount(): number {
  return stack.length;
}

export function useModalLayer(
  open: boolean,
  onClose: () => void,
  preventClose = false,
  { trapFocus = false, initialFocusRef, panelRef }: ModalLayerOptions = {},
): void {
  const depth = useContext(LayerDepthContext);
  const latest = useRef({ onClose, preventClose });
  useLayoutEffect(() => {
    latest.current = { onClose, preventClose };
  });

  useEffect(() => {
    if (!open) return;
    const layer: Layer = { depth };
    const previouslyFocused = document.activeElement;
    if (stack.length === 0) {
      savedOverflow = document.body.style.overflow;
      document.body.style.overflow = 'hidden';
    }
    push(layer);
    const isTop = () => stack[stack.length - 1] === layer;

    const frame = trapFocus
      ? requestAnimationFrame(() => {
          if (!isTop()) return;
          const panel = panelRef?.current;
          const initial = initialFocusRef?.current;
          if (initial) initial.focus();
          else if (panel && !panel.contains(document.activeElement)) panel.focus({ preventScroll: true });
        })
      : 0;

    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTop()) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        if (!latest.current.preventClose) latest.current.onClose();
      } else if (event.key === 'Tab' && trapFocus) {
        keepFocusInside(event, panelRef?.current);
      }
    };
    document.addEventListener('keydown', onKeyDown);

    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener('keydown', onKeyDown);
      stack.splice(stack.indexOf(layer), 1);
      if (stack.length === 0) document.body.style.overflow = savedOverflow;
      if (trapFocus && previouslyFocused instanceof HTMLElement) {
        requestAnimationFrame(() => {
          if (previouslyFocused.isConnected) previouslyFocused.focus();
        });
      }
    };
  }, [open, depth, trapFocus, initialFocusRef, panelRef]);
}
