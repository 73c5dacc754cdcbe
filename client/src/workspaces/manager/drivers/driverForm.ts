// The new-driver form's checks.
import { parseAmountEntry } from '../shared/amountEntry';
import type { NewDriverAccount } from '../../../app/session/useManagerOperations';

export const driverFormTexts = {
  offline: 'يلزم اتصال بالإنترنت لإنشاء حساب مندوب جديد.',
  incomplete: 'يرجى إدخال الاسم الكامل واسم المستخدم وكلمة مرور من 6 أحرف فعلية على الأقل.',
  percentInvalid: 'يرجى إدخال سقف نسبة تعديل صالح بين 1 و 100 (أو تركه فارغاً ليكون مفتوحاً).',
  failed: 'تعذّر إنشاء حساب المندوب.',
} as const;

export const DEFAULT_VEHICLE = 'سيارة توزيع';
export const MIN_PASSWORD = 6;

export interface DriverForm {
  fullName: string;
  username: string;
  password: string;
  vehicleName: string;
  canOverridePrice: boolean;
  maxPercent: string;
}

export const EMPTY_DRIVER_FORM: DriverForm = {
  fullName: '',
  username: '',
  password: '',
  vehicleName: '',
  canOverridePrice: false,
  maxPercent: '10',
};

export type DriverFormResult = { ok: true; account: NewDriverAccount } | { ok: false; message: string };

export function driverAccountFromForm(form: DriverForm, isOnline: boolean): DriverFormResult {
  if (!isOnline) return { ok: false, message: driverFormTexts.offline };
  if (
    form.fullName.trim() === '' ||
    form.username.trim() === '' ||
    form.password.trim().length < MIN_PASSWORD
  ) {
    return { ok: false, message: driverFormTexts.incomplete };
  }
  let maxOverridePercent: number | null = null;
  if (form.canOverridePrice && form.maxPercent.trim() !== '') {
    const percent = parseAmountEntry(form.maxPercent, { currency: null });
    if (percent === null || percent < 1 || percent > 100)
      return { ok: false, message: driverFormTexts.percentInvalid };
    maxOverridePercent = percent;
  }
  return {
    ok: true,
    account: {
      fullName: form.fullName,
      username: form.username,
      password: form.password,
      vehicleName: form.vehicleName.trim() || DEFAULT_VEHICLE,
      canOverridePrice: form.canOverridePrice,
      maxOverridePercent: form.canOverridePrice ? maxOverridePercent : null,
    },
  };
}
