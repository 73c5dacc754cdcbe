// The command bar's items: fixed commands and quick moves, then the company's records, searched
// with the Arabic matching of every search box and ranked by how the title meets the query.
import { formatMoney, type Company, type Currency } from '../../../core/store';
import { groupThousands } from '../../../core/rules/money';
import { matchesSearchQuery, normalizeSearchText } from '../../../map/search';
import type { WorkspaceDataSet } from '../data/dataSet';
import { isUserOnline } from '../shared/onlineState';
import type { NavOptions, NavTarget } from './navigation';

export type CommandAction =
  { kind: 'navigate'; target: NavTarget; options?: NavOptions } | { kind: 'rate' } | { kind: 'drivingMode' };

export interface CommandItem {
  id: string;
  group: string;
  title: string;
  subtitle: string;
  keywords: string;
  badge?: string;
  action: CommandAction;
}

export const COMMAND_GROUPS = {
  commands: 'أوامر سريعة',
  moves: 'الانتقال السريع',
  customers: 'الزبائن والمحلات',
  invoices: 'سجل الفواتير',
  products: 'المواد والأسعار',
  fieldUsers: 'المندوبون',
} as const;

export const COMMAND_LIMITS = { customers: 500, invoices: 300, products: 400 } as const;

const go = (target: NavTarget, options?: NavOptions): CommandAction => ({
  kind: 'navigate',
  target,
  ...(options === undefined ? {} : { options }),
});

function rateBadge(rate: number): string {
  return `1$ = ${groupThousands(BigInt(Math.round(rate)))} ل.س`;
}

type Fixed = [id: string, title: string, subtitle: string, keywords: string, action: CommandAction];

function fixedCommands(company: Company): CommandItem[] {
  const commands: Fixed[] = [
    [
      'cmd_fx',
      'تحديث سعر الصرف',
      'تعديل سعر الدولار المعتمد للشركة والمندوبين',
      'دولار ليرة صرف عملة',
      { kind: 'rate' },
    ],
    [
      'cmd_add_customer',
      'إضافة محل جديد',
      'تسجيل زبون جديد وتحديد موقعه ورصيده الافتتاحي',
      'اضافة محل زبون جديد عميل',
      go('customers', { openAddCustomer: true }),
    ],
    [
      'cmd_add_product',
      'إضافة مادة جديدة',
      'إضافة صنف جديد بالكرتونة أو الكيلو إلى قائمة المواد',
      'مادة صنف بضاعة مستودع تسعير',
      go('catalog', { openAddProduct: true }),
    ],
  ];
  if (company.allowManagerCreateDrivers) {
    commands.push([
      'cmd_add_driver',
      'إضافة مندوب جديد',
      'إنشاء حساب مندوب ميداني جديد وتحديد صلاحياته',
      'اضافة مندوب سائق حساب جديد',
      go('drivers', { openCreateDriver: true }),
    ]);
  }
  commands.push(
    [
      'cmd_settings',
      'الإعدادات والنسخ الاحتياطي',
      'ترويسة الفاتورة، تطبيق أندرويد، والنسخ المشفّر',
      'اعدادات نسخ احتياطي شعار ترويسة تطبيق',
      go('settings'),
    ],
    [
      'cmd_driving_mode',
      'وضع القيادة الميداني',
      'التبديل إلى واجهة التوزيع الميداني وإصدار الفواتير',
      'مندوب قيادة جولة ميدان توزيع',
      { kind: 'drivingMode' },
    ],
  );
  const moves: Fixed[] = [
    [
      'nav_home',
      'الرئيسية',
      'ملخص المبيعات اليومي والقرارات المعلّقة',
      'الرئيسية لوحة القيادة اليوم',
      go('home'),
    ],
    [
      'nav_fleet',
      'متابعة المندوبين',
      'خريطة المندوبين المباشرة وتفاصيل جولات اليوم',
      'الميدان متابعة المندوبين خريطة gps',
      go('fleet'),
    ],
    [
      'nav_planning',
      'خطوط السير والخريطة',
      'تثبيت المحلات، طلبات المندوبين، وجدول الأسبوع',
      'خطوط السير جدول الاسبوع خريطة طلبات',
      go('planning'),
    ],
    [
      'nav_drivers',
      'حسابات المندوبين',
      'إدارة حسابات المندوبين وصلاحيات تعديل الأسعار',
      'حسابات المندوبين صلاحيات',
      go('drivers'),
    ],
    [
      'nav_customers',
      'الزبائن والمحلات',
      'أرصدة الزبائن وكشوف الحساب والواتساب',
      'الزبائن المحلات ذمم كشف حساب',
      go('customers'),
    ],
    [
      'nav_accounting',
      'التسويات والخزينة',
      'اعتماد صناديق المندوبين والسندات وأعمار الذمم والتوالف',
      'المالية التسويات الخزينة صندوق توالف',
      go('accounting'),
    ],
    [
      'nav_invoices',
      'سجل الفواتير',
      'البحث والتعديل والإلغاء وطباعة الفواتير',
      'فواتير سجل طباعة الغاء',
      go('invoices'),
    ],
    [
      'nav_catalog',
      'المواد والمستودع',
      'الأصناف والأسعار والمخزون والزمر',
      'المواد مستودع اصناف اسعار',
      go('catalog'),
    ],
  ];
  const item =
    (group: string) =>
    ([id, title, subtitle, keywords, action]: Fixed): CommandItem => ({
      id,
      group,
      title,
      subtitle,
      keywords,
      action,
      ...(id === 'cmd_fx' ? { badge: rateBadge(company.activeExchangeRate) } : {}),
    });
  return [...commands.map(item(COMMAND_GROUPS.commands)), ...moves.map(item(COMMAND_GROUPS.moves))];
}

const money = (amount: number, currency: Currency) => formatMoney(amount, currency);

function recordItems(data: WorkspaceDataSet, nowMs: number): CommandItem[] {
  const customers = [...data.customers]
    .sort((a, b) => Number(b.isActive) - Number(a.isActive))
    .slice(0, COMMAND_LIMITS.customers)
    .map((customer): CommandItem => ({
      id: `customer_${customer.id}`,
      group: COMMAND_GROUPS.customers,
      title: customer.name,
      subtitle: `${customer.area || 'بدون منطقة'}${customer.phone ? ` · ${customer.phone}` : ''}${
        customer.isActive ? '' : ' · متوقف'
      }`,
      keywords: [customer.ownerName ?? '', customer.phone, customer.area].join(' '),
      badge: money(customer.balanceMinor, customer.currency),
      action: go('customers', { inspectCustomerId: customer.id }),
    }));
  const invoices = data.invoices.slice(0, COMMAND_LIMITS.invoices).map((invoice): CommandItem => {
    const voided = invoice.status === 'voided';
    return {
      id: `invoice_${invoice.id}`,
      group: COMMAND_GROUPS.invoices,
      title: `فاتورة #${invoice.invoiceNumber} — ${invoice.customerName}`,
      subtitle:
        [invoice.driverName, invoice.invoiceCode ?? ''].filter((part) => part !== '').join(' · ') +
        (voided ? ' · ملغاة' : ''),
      keywords: [String(invoice.invoiceNumber), invoice.invoiceCode ?? '', invoice.customerArea].join(' '),
      badge: `${voided ? 'ملغاة · ' : ''}${money(invoice.netTotalMinor, invoice.currency)}`,
      action: go('invoices', { inspectInvoiceId: invoice.id }),
    };
  });
  const products = data.products.slice(0, COMMAND_LIMITS.products).map((product): CommandItem => ({
    id: `product_${product.id}`,
    group: COMMAND_GROUPS.products,
    title: product.name,
    subtitle: product.saleMode === 'weight' ? 'بيع بالوزن (كغ)' : `العبوة: ${product.piecesPerCarton} قطعة`,
    keywords: [product.sku ?? '', product.name].join(' '),
    badge: money(
      product.saleMode === 'weight' && product.pricePerKgMinor > 0
        ? product.pricePerKgMinor
        : product.cartonPriceMinor,
      product.baseCurrency,
    ),
    action: go('catalog', { searchQuery: product.name }),
  }));
  const fieldUsers = data.fieldUsers.map((user): CommandItem => ({
    id: `user_${user.id}`,
    group: COMMAND_GROUPS.fieldUsers,
    title: user.fullName,
    subtitle: `${user.role === 'manager' ? 'الإدارة · ميدان' : user.vehicleName || 'مركبة توزيع'} · ${user.username}`,
    keywords: [user.username, user.phone ?? ''].join(' '),
    badge: !user.isActive ? 'متوقف' : isUserOnline(user, nowMs) ? 'متصل' : 'نشط',
    action: go('fleet', { inspectDriverId: user.id }),
  }));
  return [...customers, ...invoices, ...products, ...fieldUsers];
}

/** Every item in its show order: the fixed commands, then the four record groups. */
export function buildCommandItems(data: WorkspaceDataSet, company: Company, nowMs: number): CommandItem[] {
  return [...fixedCommands(company), ...recordItems(data, nowMs)];
}

function titleRank(title: string, query: string): number {
  const normal = normalizeSearchText(title);
  if (normal === query) return 0;
  if (normal.startsWith(query)) return 1;
  return normal.includes(query) ? 2 : 3;
}

/** The items that match, best titles first; equal ranks keep their order. */
export function rankCommandItems(items: readonly CommandItem[], query: string): CommandItem[] {
  if (normalizeSearchText(query) === '') return [...items];
  const normalQuery = normalizeSearchText(query);
  return items
    .filter((item) =>
      matchesSearchQuery(
        [item.title, item.subtitle, item.group, item.keywords, item.badge ?? ''].join(' '),
        query,
      ),
    )
    .map((item, index) => ({ item, index, rank: titleRank(item.title, normalQuery) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map((entry) => entry.item);
}

export interface CommandGroup {
  name: string;
  items: CommandItem[];
}

/** Results under their group names, in the order each group first appears. */
export function groupCommandItems(items: readonly CommandItem[]): CommandGroup[] {
  const groups = new Map<string, CommandItem[]>();
  for (const item of items) {
    const list = groups.get(item.group);
    if (list) list.push(item);
    else groups.set(item.group, [item]);
  }
  return [...groups].map(([name, list]) => ({ name, items: list }));
}
