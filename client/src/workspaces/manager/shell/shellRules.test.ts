// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { notificationFromRow } from '../../../core/store';
import { backAction, BACK_LAYERS, isCommandBarToggle, opensOnSlash, type BackLayer } from './keyRules';
import { notificationTarget, unreadBadge } from './notificationTarget';

const press = (key: string, extra: Partial<Parameters<typeof opensOnSlash>[0]> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  target: document.body,
  ...extra,
});
const clear = { modalOpen: false, commandBarOpen: false, rateDialogOpen: false };

describe('the command bar’s keys', () => {
  it.each([
    [{ ctrlKey: true }, 'k', true],
    [{ metaKey: true }, 'K', true],
    [{ ctrlKey: true, code: 'KeyK' }, 'ن', true],
    [{ ctrlKey: true, altKey: true }, 'k', false],
    [{}, 'k', false],
  ])('toggles with %o and %s: %s', (modifiers, key, expected) => {
    expect(isCommandBarToggle(press(key, modifiers))).toBe(expected);
  });

  it.each([
    ['in the page', {}, clear, true],
    ['with Ctrl', { ctrlKey: true }, clear, false],
    ['with Alt', { altKey: true }, clear, false],
    ['with a dialog open', {}, { ...clear, modalOpen: true }, false],
    ['with the bar already open', {}, { ...clear, commandBarOpen: true }, false],
    ['with the rate dialog open', {}, { ...clear, rateDialogOpen: true }, false],
  ])('opens on "/" %s: %s', (_, modifiers, blockers, expected) => {
    expect(opensOnSlash(press('/', modifiers), blockers)).toBe(expected);
  });

  it.each(['input', 'textarea', 'select'])('leaves "/" to a focused %s', (tag) => {
    const field = document.createElement(tag);
    expect(opensOnSlash(press('/', { target: field }), clear)).toBe(false);
  });

  it('leaves "/" to an editable element and its children', () => {
    const editor = document.createElement('div');
    editor.setAttribute('contenteditable', 'true');
    const inner = document.createElement('span');
    editor.append(inner);
    expect(opensOnSlash(press('/', { target: inner }), clear)).toBe(false);
  });
});

describe('a back action', () => {
  const none = Object.fromEntries(BACK_LAYERS.map((layer) => [layer, false])) as Record<BackLayer, boolean>;

  it('closes the topmost open layer, in the layers’ order', () => {
    expect(backAction({ ...none, rateDialog: true, notifications: true }, false)).toBe('notifications');
    expect(backAction({ ...none, rateDialog: true, commandBar: true }, true)).toBe('commandBar');
    expect(backAction({ ...none, menu: true, rateDialog: true }, true)).toBe('menu');
    expect(backAction({ ...none, rateDialog: true }, false)).toBe('rateDialog');
  });

  it('goes home with nothing open, and does nothing at home', () => {
    expect(backAction(none, false)).toBe('home');
    expect(backAction(none, true)).toBeNull();
  });
});

describe('pressing a notification', () => {
  const note = (row: Record<string, unknown>) =>
    notificationFromRow({
      id: 'n1',
      company_id: 'co',
      title: 't',
      body: 'b',
      created_at: '2025-03-02T05:00:00Z',
      ...row,
    });
  const inStore = (id: string) => id === 'known';

  it.each([
    [
      'a customer',
      { entity_type: 'customer', entity_id: 'c1' },
      { target: 'customers', options: { inspectCustomerId: 'c1' } },
    ],
    [
      'a shop request',
      { kind: 'shop_request', entity_id: 'r1' },
      { target: 'planning', options: { inspectRequestId: 'r1' } },
    ],
    [
      'a stored invoice',
      { kind: 'invoice_voided', entity_type: 'invoice', entity_id: 'known' },
      { target: 'invoices', options: { inspectInvoiceId: 'known', invoiceQuickFilter: 'all' } },
    ],
    [
      'an override not yet stored',
      { kind: 'price_override', entity_id: 'later' },
      { target: 'invoices', options: { invoiceQuickFilter: 'override' } },
    ],
    [
      'a void not yet stored',
      { kind: 'invoice_voided', entity_id: 'later' },
      { target: 'invoices', options: { invoiceQuickFilter: 'voided' } },
    ],
    [
      'an amendment not yet stored',
      { kind: 'invoice_amended', entity_id: 'later' },
      { target: 'invoices', options: { invoiceQuickFilter: 'all' } },
    ],
    [
      'an invoice by entity type',
      { entity_type: 'invoice', entity_id: 'later' },
      { target: 'invoices', options: { invoiceQuickFilter: 'all' } },
    ],
    ['a pending settlement', { kind: 'settlement_pending' }, { target: 'accounting' }],
    ['a settlement by entity type', { entity_type: 'settlement', entity_id: 's1' }, { target: 'accounting' }],
    ['a plain system note', { kind: 'system' }, null],
  ])('about %s leads there', (_, row, expected) => {
    expect(notificationTarget(note(row), inStore)).toEqual(expected);
  });

  it.each([
    [0, '0'],
    [9, '9'],
    [10, '9+'],
  ])('shows %d unread as %s', (count, text) => {
    expect(unreadBadge(count)).toBe(text);
  });
});
