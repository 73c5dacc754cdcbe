import { describe, expect, it } from 'vitest';
import { ROW_TEST_NOW, freezeClockForEachTest } from '../../../test/fixedClock';
import { notificationFromRow } from './notificationRows';

const NOW = ROW_TEST_NOW;

freezeClockForEachTest();

describe('notificationFromRow', () => {
  it('reads a row addressed to one user', () => {
    expect(
      notificationFromRow({
        id: 'n',
        company_id: 'c',
        recipient_user_id: 'u',
        kind: 'invoice_voided',
        title: 'إلغاء',
        body: 'تم إلغاء الفاتورة',
        entity_type: 'invoice',
        entity_id: 'i',
        is_read: true,
        created_at: '2025-04-30T00:00:00Z',
      }),
    ).toStrictEqual({
      id: 'n',
      companyId: 'c',
      recipientUserId: 'u',
      kind: 'invoice_voided',
      title: 'إلغاء',
      body: 'تم إلغاء الفاتورة',
      entityType: 'invoice',
      entityId: 'i',
      isRead: true,
      createdAt: '2025-04-30T00:00:00Z',
    });
  });

  it('gives the defaults of an empty row, addressed to everyone', () => {
    expect(notificationFromRow({ recipient_user_id: '' })).toStrictEqual({
      id: '',
      companyId: '',
      recipientUserId: null,
      kind: 'system',
      title: '',
      body: '',
      isRead: false,
      createdAt: NOW,
    });
  });
});
