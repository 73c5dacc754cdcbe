// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { db, productFromRow, productGroupFromRow } from '../../../core/store';
import { mount, storeSignedIn } from '../../../app/testing/appHarness';
import { fakeServices } from '../../../app/testing/fakeServices';
import { MANAGER_WORKSPACE_TITLE } from '../ManagerShell';
import { productFormTexts } from './productForm';

afterEach(async () => {
  cleanup();
  window.localStorage.clear();
  await db.delete({ disableAutoOpen: false });
});
beforeEach(() => window.history.replaceState(null, '', '/'));

async function openCatalogue() {
  const fake = fakeServices();
  await storeSignedIn(fake, 'manager');
  await db.productGroups.put(
    productGroupFromRow({ id: 'g1', company_id: 'company-1', name: 'زيوت', sort_order: 1 }),
  );
  await db.products.put(
    productFromRow({
      id: 'p1',
      company_id: 'company-1',
      group_id: 'g1',
      name: 'زيت دوار الشمس',
      pieces_per_carton: 12,
      carton_price_minor: 120_000,
      warehouse_base_pieces: 30,
      is_active: true,
    }),
  );
  await mount(fake, MANAGER_WORKSPACE_TITLE);
  await screen.findByRole('heading', { name: /تجهيز|شركة النور/ });
  fireEvent.click(
    within(screen.getByRole('navigation', { name: 'أقسام لوحة الإدارة' })).getByRole('button', {
      name: 'المواد',
    }),
  );
  await screen.findByRole('heading', { name: /المواد والأسعار والمستودع/ });
}

const editor = () => screen.getByRole('dialog', { name: /مادة/ });
const field = (label: string | RegExp) => within(editor()).getByLabelText(label);
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });

describe('the catalogue', () => {
  it('refuses an invalid price in the editor, then stores the product with its outbox entry', async () => {
    await openCatalogue();
    fireEvent.click(screen.getByRole('button', { name: 'إضافة مادة' }));
    const save = within(editor()).getByRole('button', { name: 'حفظ المادة' });
    expect(save).toHaveProperty('disabled', true);
    type(field(/^اسم المادة/), 'سكر أبيض');
    type(field(/^السعر الأساسي \(للكرتونة\)/), 'غالي');
    fireEvent.click(save);
    await waitFor(() =>
      expect(within(editor()).getByRole('alert').textContent).toBe(productFormTexts.cartonPriceInvalid),
    );
    type(field(/^السعر الأساسي \(للكرتونة\)/), '١٨٠٬٠٠٠');
    expect(within(editor()).queryByRole('alert')).toBeNull();
    // A second press right after the first is ignored; a fresh editor saves at once.
    fireEvent.click(within(editor()).getByRole('button', { name: 'إغلاق' }));
    fireEvent.click(screen.getByRole('button', { name: 'إضافة مادة' }));
    type(field(/^اسم المادة/), 'سكر أبيض');
    type(field(/^السعر الأساسي \(للكرتونة\)/), '١٨٠٬٠٠٠');
    type(field(/^الكمية الافتتاحية في المستودع/), '3');
    type(field(/^عدد القطع بالكرتونة/), '24');
    fireEvent.click(within(editor()).getByRole('button', { name: 'حفظ المادة' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'إضافة مادة جديدة' })).toBeNull());
    const stored = (await db.products.toArray()).find((product) => product.name === 'سكر أبيض');
    expect(stored).toMatchObject({
      cartonPriceMinor: 180_000,
      warehouseBasePieces: 72,
      groupId: 'g1',
      companyId: 'company-1',
    });
    const entry = (await db.outbox.toArray()).find((item) => item.entityId === stored?.id);
    expect(entry?.entityType).toBe('product');
    expect(screen.getByRole('listitem', { name: 'سكر أبيض' })).toBeTruthy();
  });

  it('locks the sale mode of a product with stock', async () => {
    await openCatalogue();
    fireEvent.click(screen.getByRole('button', { name: 'تعديل — زيت دوار الشمس' }));
    await screen.findByRole('dialog', { name: 'تعديل تسعير وبيانات المادة' });
    expect(within(editor()).getByRole('radio', { name: 'كغ' })).toHaveProperty('disabled', true);
    expect(within(editor()).getByText(productFormTexts.saleModeLockedHint)).toBeTruthy();
  });

  it('counts the stock in cartons and loose pieces', async () => {
    await openCatalogue();
    fireEvent.click(screen.getByRole('button', { name: 'المخزون — زيت دوار الشمس' }));
    const dialog = screen.getByRole('dialog', { name: 'جرد وتعديل مخزون — زيت دوار الشمس' });
    expect(within(dialog).getByLabelText<HTMLInputElement>('عدد الكراتين الكاملة').value).toBe('2');
    type(within(dialog).getByLabelText(/^قطع مفردة إضافية/), '30');
    fireEvent.click(within(dialog).getByRole('button', { name: 'اعتماد المخزون' }));
    await waitFor(async () => expect((await db.products.get('p1'))?.warehouseBasePieces).toBe(54));
    const entry = (await db.outbox.toArray()).find((item) => item.entityType === 'adjust_product_stock');
    expect(JSON.parse(entry?.payloadJson ?? '{}')).toEqual({ warehouseBasePieces: 54 });
  });

  it('refuses a group whose name differs from another only by its marks', async () => {
    await openCatalogue();
    fireEvent.click(screen.getByRole('button', { name: 'زمرة جديدة' }));
    const dialog = screen.getByRole('dialog', { name: 'إضافة زمرة مواد جديدة' });
    type(within(dialog).getByLabelText(/^اسم الزمرة/), 'زُيوت');
    fireEvent.click(within(dialog).getByRole('button', { name: 'إضافة الزمرة' }));
    await waitFor(() =>
      expect(within(dialog).getByRole('alert').textContent).toBe('توجد زمرة مسجلة بهذا الاسم مسبقاً.'),
    );
    expect(await db.productGroups.count()).toBe(1);
  });
});
