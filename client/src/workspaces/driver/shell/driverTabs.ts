// The four tabs of the driver's bottom navigation.
export type DriverTabId = 'home' | 'route' | 'customers' | 'cashbox';

export const DRIVER_TABS: readonly { id: DriverTabId; label: string }[] = [
  { id: 'home', label: 'اليوم' },
  { id: 'route', label: 'الخريطة' },
  { id: 'customers', label: 'الزبائن' },
  { id: 'cashbox', label: 'الصندوق' },
];

export const NAVIGATION_LABEL = 'التنقل الرئيسي';
