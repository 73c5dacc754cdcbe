import { describe, expect, it } from 'vitest';
import { INITIAL_NAV, navigate, seenOnMount, type NavState } from './navigation';

describe('navigation', () => {
  it.each([
    ['home', undefined, 'home', 'fleet', 'accounting'],
    ['fleet', undefined, 'field', 'fleet', 'accounting'],
    ['planning', undefined, 'field', 'planning', 'accounting'],
    ['drivers', undefined, 'field', 'drivers', 'accounting'],
    ['field', 'planning', 'field', 'planning', 'accounting'],
    ['invoices', undefined, 'finance', 'fleet', 'invoices'],
    ['finance', 'invoices', 'finance', 'fleet', 'invoices'],
    ['accounting', undefined, 'finance', 'fleet', 'accounting'],
    ['catalog', undefined, 'catalog', 'fleet', 'accounting'],
    ['settings', undefined, 'settings', 'fleet', 'accounting'],
  ] as const)('goes to %s (%s) in %s on %s / %s', (target, subTab, workspace, fieldTab, financeTab) => {
    expect(navigate(INITIAL_NAV, target, subTab)).toMatchObject({ workspace, fieldTab, financeTab });
  });

  it('keeps the last sub-tab of a workspace opened without one', () => {
    const onPlanning = navigate(INITIAL_NAV, 'planning');
    expect(navigate(navigate(onPlanning, 'home'), 'field').fieldTab).toBe('planning');
  });

  it('opens the same record twice with two sequence numbers', () => {
    const first = navigate(INITIAL_NAV, 'customers', { inspectCustomerId: 'c1' });
    const second = navigate(first, 'customers', { inspectCustomerId: 'c1' });
    expect(first.customer?.id).toBe('c1');
    expect(second.customer?.id).toBe('c1');
    expect(second.customer!.seq).toBeGreaterThan(first.customer!.seq);
  });

  it('clears an opening with an empty id and keeps it when the option is absent', () => {
    const opened = navigate(INITIAL_NAV, 'fleet', { inspectDriverId: 'd1' });
    expect(navigate(opened, 'fleet').driver).toEqual(opened.driver);
    expect(navigate(opened, 'fleet', { inspectDriverId: '' }).driver).toBeNull();
  });

  it.each([
    ['invoices', 'inv'],
    ['finance', 'inv'],
    ['accounting', null],
    ['home', null],
  ] as const)('keeps the invoice to open only for the invoice log (%s)', (target, expected) => {
    const opened = navigate(INITIAL_NAV, 'invoices', { inspectInvoiceId: 'inv' });
    const state = navigate(opened, target);
    expect(state.invoice?.id ?? null).toBe(expected);
  });

  it.each([
    ['a given filter', 'catalog', { invoiceQuickFilter: 'voided' }, 'voided'],
    ['the log without one', 'invoices', {}, 'all'],
    ['finance without one', 'finance', {}, 'all'],
    ['another workspace without one', 'catalog', {}, 'override'],
  ] as const)('sets the quick filter from %s', (_, target, options, expected) => {
    const before: NavState = { ...INITIAL_NAV, invoiceQuickFilter: 'override' };
    expect(navigate(before, target, options).invoiceQuickFilter).toBe(expected);
  });

  it('grows the dialog counters only when asked', () => {
    const once = navigate(INITIAL_NAV, 'catalog', { openAddProduct: true });
    const twice = navigate(once, 'catalog', { openAddProduct: true });
    const plain = navigate(twice, 'catalog');
    expect([once.openAddProductSeq, twice.openAddProductSeq, plain.openAddProductSeq]).toEqual([1, 2, 2]);
    expect(navigate(plain, 'drivers', { openCreateDriver: true }).openCreateDriverSeq).toBe(1);
    expect(navigate(plain, 'customers', { openAddCustomer: true }).openAddCustomerSeq).toBe(1);
  });

  it('tells a screen mounted by a navigation what it asked to open, and only that navigation', () => {
    const asked = navigate(INITIAL_NAV, 'catalog', { openAddProduct: true });
    expect(asked.asked).toEqual(['addProduct']);
    expect(seenOnMount(asked, 'addProduct', asked.openAddProductSeq)).toBe(0);
    const later = navigate(navigate(asked, 'home'), 'catalog');
    expect(seenOnMount(later, 'addProduct', later.openAddProductSeq)).toBe(1);
    const invoice = navigate(INITIAL_NAV, 'invoices', { inspectInvoiceId: 'i' });
    expect(seenOnMount(invoice, 'invoice', invoice.invoice!.seq)).toBe(invoice.invoice!.seq - 1);
    expect(navigate(invoice, 'invoices').asked).toEqual([]);
  });

  it('sets the search text, and clears it when absent', () => {
    const searched = navigate(INITIAL_NAV, 'catalog', { searchQuery: 'زيت' });
    expect(searched.searchQuery).toBe('زيت');
    expect(navigate(searched, 'catalog').searchQuery).toBe('');
  });
});
