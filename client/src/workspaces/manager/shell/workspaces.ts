// The five workspaces with their labels and badges, and the sub-tabs of the two that have them.
import type { WorkspaceDataSet } from '../data/dataSet';
import type { FieldTab, FinanceTab, WorkspaceId } from './navigation';

export type MainWorkspace = Exclude<WorkspaceId, 'settings'>;

export const WORKSPACE_LABELS: Record<MainWorkspace, string> = {
  home: 'الرئيسية',
  field: 'الميدان',
  customers: 'الزبائن',
  finance: 'المالية',
  catalog: 'المواد',
};

export const MAIN_WORKSPACES: readonly MainWorkspace[] = ['home', 'field', 'customers', 'finance', 'catalog'];

export const FIELD_TAB_LABELS: Record<FieldTab, string> = {
  fleet: 'متابعة المندوبين',
  planning: 'خطوط السير والخريطة',
  drivers: 'حسابات المندوبين',
};

export const FINANCE_TAB_LABELS: Record<FinanceTab, string> = {
  accounting: 'التسويات والخزينة',
  invoices: 'سجل الفواتير',
};

export interface WorkspaceBadges {
  pendingRequests: number;
  pendingSettlements: number;
}

export function workspaceBadges(data: WorkspaceDataSet | null): WorkspaceBadges {
  return {
    pendingRequests: data?.shopRequests.filter((request) => request.status === 'pending').length ?? 0,
    pendingSettlements: data?.settlements.filter((item) => item.status === 'pending_manager').length ?? 0,
  };
}

export function badgeOf(workspace: MainWorkspace, badges: WorkspaceBadges): number {
  if (workspace === 'field') return badges.pendingRequests;
  if (workspace === 'finance') return badges.pendingSettlements;
  return 0;
}

export const SIDEBAR_COLLAPSED_KEY = 'zv_mgr_sidebar_collapsed';
export const fxConfirmedKey = (companyId: string) => `zv_fx_confirmed_${companyId}`;
export const checklistDismissedKey = (companyId: string) => `zv_day1_dismissed_${companyId}`;

export const shellTexts = {
  searchButton: 'ابحث عن زبون، فاتورة، مادة أو نفّذ أمراً سريعاً...',
  settings: 'إعدادات الشركة والنسخ الاحتياطي',
  drivingMode: 'وضع القيادة الميداني',
  collapse: 'طيّ القائمة الجانبية',
  expand: 'توسيع القائمة الجانبية',
  settingsMenu: 'الإعدادات والنسخ الاحتياطي',
  lightMode: 'الوضع النهاري',
  darkMode: 'الوضع الليلي',
  offline: 'تعمل حالياً دون إنترنت — جميع التعديلات محفوظة محلياً وستتزامن تلقائياً فور عودة الاتصال.',
  notifications: 'الإشعارات',
  menu: 'القائمة',
  navigation: 'أقسام لوحة الإدارة',
} as const;
