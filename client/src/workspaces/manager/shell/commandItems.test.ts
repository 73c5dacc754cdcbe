import { describe, expect, it } from 'vitest';
import {
  buildCommandItems,
  COMMAND_GROUPS,
  COMMAND_LIMITS,
  groupCommandItems,
  rankCommandItems,
  type CommandItem,
} from './commandItems';
import {
  emptyDataSet,
  NOW_MS,
  testCompany,
  testCustomer,
  testInvoice,
  testProduct,
  testUser,
} from '../testing/testData';

const item = (title: string, extra: Partial<CommandItem> = {}): CommandItem => ({
  id: title,
  group: 'g',
  title,
  subtitle: '',
  keywords: '',
  action: { kind: 'rate' },
  ...extra,
});

describe('the command bar’s items', () => {
  const data = emptyDataSet({
    customers: [
      testCustomer({ id: 'off', name: 'محل موقوف', is_active: false, area: '' }),
      testCustomer({ id: 'on', name: 'بقالية الأمل' }),
    ],
    invoices: [testInvoice({ status: 'voided', invoice_code: 'ZV-1' })],
    products: [
      testProduct(),
      testProduct({ id: 'p2', name: 'سكر', sale_mode: 'weight', price_per_kg_minor: 9_000, sku: 'SG-1' }),
    ],
    fieldUsers: [
      testUser({ id: 'd1', is_online: true, last_seen_at: '2025-03-02T05:58:00.000Z' }),
      testUser({
        id: 'd2',
        full_name: 'وسيم',
        username: 'wasim',
        vehicle_name: 'كيا',
        is_online: true,
        last_seen_at: '2025-03-02T05:50:00.000Z',
      }),
      testUser({ id: 'd3', full_name: 'جاد', is_active: false }),
      testUser({ id: 'm1', role: 'manager', full_name: 'رنا', username: 'rana' }),
    ],
  });
  const items = buildCommandItems(data, testCompany(), NOW_MS);
  const byId = (id: string) => items.find((candidate) => candidate.id === id);

  it('lists the fixed commands first, then customers, invoices, products and field users', () => {
    const groups = groupCommandItems(items).map((group) => group.name);
    expect(groups).toEqual(Object.values(COMMAND_GROUPS));
    expect(items.slice(0, 3).map((entry) => entry.id)).toEqual([
      'cmd_fx',
      'cmd_add_customer',
      'cmd_add_product',
    ]);
    expect(byId('cmd_fx')?.badge).toBe('1$ = 11,500 ل.س');
  });

  it('offers driver creation only to a company that allows it', () => {
    expect(byId('cmd_add_driver')).toBeDefined();
    const without = buildCommandItems(data, testCompany({ allow_manager_create_drivers: false }), NOW_MS);
    expect(without.some((entry) => entry.id === 'cmd_add_driver')).toBe(false);
  });

  it('describes each record as the bar shows it', () => {
    expect(
      items.filter((entry) => entry.group === COMMAND_GROUPS.customers).map((entry) => entry.id),
    ).toEqual(['customer_on', 'customer_off']);
    expect(byId('customer_off')).toMatchObject({ subtitle: 'بدون منطقة · 0933123456 · متوقف' });
    expect(byId('customer_on')).toMatchObject({
      badge: '20,000 ل.س',
      action: { target: 'customers', options: { inspectCustomerId: 'on' } },
    });
    expect(byId('invoice_inv1')).toMatchObject({
      title: 'فاتورة #1001 — بقالية الأمل',
      subtitle: 'سامر · ZV-1 · ملغاة',
      badge: 'ملغاة · 10,000 ل.س',
      action: { target: 'invoices', options: { inspectInvoiceId: 'inv1' } },
    });
    expect(byId('product_p1')).toMatchObject({ subtitle: 'العبوة: 12 قطعة', badge: '120,000 ل.س' });
    expect(byId('product_p2')).toMatchObject({
      subtitle: 'بيع بالوزن (كغ)',
      badge: '9,000 ل.س',
      action: { target: 'catalog', options: { searchQuery: 'سكر' } },
    });
    expect(
      ['user_d1', 'user_d2', 'user_d3', 'user_m1'].map((id) => [byId(id)?.subtitle, byId(id)?.badge]),
    ).toEqual([
      ['مركبة توزيع · samer', 'متصل'],
      ['كيا · wasim', 'نشط'],
      ['مركبة توزيع · samer', 'متوقف'],
      ['الإدارة · ميدان · rana', 'نشط'],
    ]);
  });

  it('caps each record group', () => {
    const many = emptyDataSet({
      customers: Array.from({ length: COMMAND_LIMITS.customers + 5 }, (_, index) =>
        testCustomer({ id: `c${index}` }),
      ),
      invoices: Array.from({ length: COMMAND_LIMITS.invoices + 5 }, (_, index) =>
        testInvoice({ id: `i${index}` }),
      ),
      products: Array.from({ length: COMMAND_LIMITS.products + 5 }, (_, index) =>
        testProduct({ id: `p${index}` }),
      ),
    });
    const counts = groupCommandItems(buildCommandItems(many, testCompany(), NOW_MS)).map(
      (group) => group.items.length,
    );
    expect(counts.slice(2)).toEqual([
      COMMAND_LIMITS.customers,
      COMMAND_LIMITS.invoices,
      COMMAND_LIMITS.products,
    ]);
  });

  it('finds a record by any of its texts, Arabic spellings included', () => {
    const found = (query: string) => rankCommandItems(items, query).map((entry) => entry.id);
    expect(found('الامل')).toContain('customer_on');
    expect(found('0933123456')).toContain('customer_on');
    expect(found('SG-1')).toEqual(['product_p2']);
    expect(found('1001')).toContain('invoice_inv1');
    expect(found('wasim')).toEqual(['user_d2']);
    expect(found('لا شيء يطابق هذا')).toEqual([]);
  });
});

describe('ranking', () => {
  it.each([
    [
      'an equal title before a starting one before a containing one',
      'زيت',
      ['فيه زيت', 'زيتون', 'زيت'],
      ['زيت', 'زيتون', 'فيه زيت'],
    ],
    ['titles compared in their normal form', 'احمد', ['محل أحمد', 'أحمد'], ['أحمد', 'محل أحمد']],
    [
      'a match elsewhere after every title match',
      'قنوات',
      [['بقالية', { subtitle: 'قنوات' }], 'قنوات'],
      ['قنوات', 'بقالية'],
    ],
    ['equal ranks in their order', 'سكر', ['سكر ناعم', 'سكر خشن'], ['سكر ناعم', 'سكر خشن']],
  ] as const)('puts %s', (_, query, titles, expected) => {
    const list = titles.map((entry) => (typeof entry === 'string' ? item(entry) : item(entry[0], entry[1])));
    expect(rankCommandItems(list, query).map((entry) => entry.title)).toEqual(expected);
  });

  it('keeps every item in order for an empty query', () => {
    const list = [item('ب'), item('أ')];
    expect(rankCommandItems(list, '   ')).toEqual(list);
  });

  it('groups results by their first appearance', () => {
    const list = [item('a', { group: 'x' }), item('b', { group: 'y' }), item('c', { group: 'x' })];
    expect(groupCommandItems(list)).toEqual([
      { name: 'x', items: [list[0], list[2]] },
      { name: 'y', items: [list[1]] },
    ]);
  });
});
