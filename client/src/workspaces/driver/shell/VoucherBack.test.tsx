// @vitest-environment jsdom
// Back while a voucher is being saved: the dialog stays, and its close after the save leaves the
// customer sheet it was opened from open.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { customerFromRow, db, userFromRow } from '../../../core/store';
import { mount, storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';

let release: () => void = () => undefined;
const recorded: unknown[] = [];

// The save waits until the test lets it finish, so back can come while it runs.
vi.mock('../customers/useCustomerActions', async (original) => {
  const actual = await original<typeof import('../customers/useCustomerActions')>();
  return {
    ...actual,
    useCustomerActions: () => ({
      ...actual.useCustomerActions(),
      recordVoucher: (input: unknown) =>
        new Promise<void>((resolve) => {
          recorded.push(input);
          release = resolve;
        }),
    }),
  };
});

afterEach(async () => {
  cleanup();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

describe('back while a voucher is saving', () => {
  it('keeps the dialog, and its close after the save keeps the customer sheet', async () => {
    const fake = fakeServices();
    await storeSignedIn(fake, 'driver');
    await db.users.put(
      userFromRow({
        id: 'u1',
        company_id: 'company-1',
        role: 'driver',
        full_name: 'سامر',
        username: 'samer',
        can_collect_debt_only: true,
      }),
    );
    await db.customers.put(
      customerFromRow({ id: 'c1', company_id: 'company-1', name: 'بقالية الأمل', balance_minor: 9_000 }),
    );
    await mount(fake, 'واجهة المندوب');
    act(() => screen.getByRole('button', { name: 'الزبائن' }).click());
    fireEvent.click(await screen.findByText('بقالية الأمل'));
    const sheet = await screen.findByRole('dialog', { name: 'بقالية الأمل' });
    fireEvent.click(within(sheet).getByRole('button', { name: 'قبض' }));
    const voucher = await screen.findByRole('dialog', { name: 'إصدار سند قبض نقدي' });
    fireEvent.click(within(voucher).getByRole('button', { name: 'تأكيد وحفظ سند القبض' }));
    await waitFor(() => expect(recorded).toHaveLength(1));

    act(() => window.history.back());
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByRole('dialog', { name: 'إصدار سند قبض نقدي' })).toBeTruthy();

    act(() => release());
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'إصدار سند قبض نقدي' })).toBeNull());
    expect(screen.getByRole('dialog', { name: 'بقالية الأمل' })).toBeTruthy();
  });
});
