import { describe, expect, it } from 'vitest';
import { customerFromRow, shopRequestFromRow } from '../../../core/store';
import { pendingRequestsOf, searchCustomers } from './customerSearch';

const customers = [
  customerFromRow({ id: 'a', company_id: 'co', name: 'بقالية الأمل', area: 'شهبا', phone: '0933123456' }),
  customerFromRow({ id: 'b', company_id: 'co', name: 'سوبرماركت النور', area: 'قنوات', phone: '' }),
  customerFromRow({ id: 'c', company_id: 'co', name: 'بقالية مغلقة', area: 'شهبا', is_active: false }),
  customerFromRow({ id: 'd', company_id: 'co2', name: 'بقالية بعيدة', area: 'شهبا' }),
];
const ids = (list: { id: string }[]) => list.map((item) => item.id);

describe('searchCustomers', () => {
  it.each([
    { query: '', found: ['a', 'b'] },
    { query: 'بقاليه', found: ['a'] },
    { query: 'قنوات', found: ['b'] },
    { query: '+963 933 123 456', found: ['a'] },
    { query: 'حلب', found: [] },
  ])('"$query" finds $found among active shops of the company', ({ query, found }) => {
    expect(ids(searchCustomers(customers, 'co', query))).toEqual(found);
  });
});

describe('pendingRequestsOf', () => {
  it("keeps the user's pending requests, newest first", () => {
    const requests = [
      shopRequestFromRow({
        id: 'r1',
        requested_by_driver: 'drv',
        status: 'pending',
        created_at: '2025-03-01T08:00:00Z',
      }),
      shopRequestFromRow({
        id: 'r2',
        requested_by_driver: 'drv',
        status: 'approved',
        created_at: '2025-03-02T08:00:00Z',
      }),
      shopRequestFromRow({
        id: 'r3',
        requested_by_driver: 'other',
        status: 'pending',
        created_at: '2025-03-03T08:00:00Z',
      }),
      shopRequestFromRow({
        id: 'r4',
        requested_by_driver: 'drv',
        status: 'pending',
        created_at: '2025-03-04T08:00:00Z',
      }),
    ];
    expect(ids(pendingRequestsOf(requests, 'drv'))).toEqual(['r4', 'r1']);
  });
});
