// The driver accounts: the list, and the creation of a new account on the backend.
import { Eye, EyeOff, UserPlus, Users } from 'lucide-react';
import { useState } from 'react';
import { useApp } from '../../../app/session/AppContext';
import type { Company } from '../../../core/store';
import { Badge, Button, EmptyState, Field, Modal, Switch, useBusyAction } from '../../../ui';
import type { WorkspaceDataSet } from '../data/dataSet';
import { driverAccountFromForm, driverFormTexts, EMPTY_DRIVER_FORM, type DriverForm } from './driverForm';

export function DriversView({
  data,
  company,
  openCreateSeq,
  seenCreateSeq,
}: {
  data: WorkspaceDataSet;
  company: Company;
  /** Grows each time the shell asks for the create dialog. */
  openCreateSeq: number;
  /** The counter already handled when this view mounted. */
  seenCreateSeq: number;
}) {
  const [creating, setCreating] = useState(false);
  const [seenSeq, setSeenSeq] = useState(seenCreateSeq);
  const mayCreate = company.allowManagerCreateDrivers;
  // A request from elsewhere (checklist, command bar) opens the dialog once per new counter.
  if (openCreateSeq !== seenSeq) {
    setSeenSeq(openCreateSeq);
    if (mayCreate) setCreating(true);
  }
  const active = data.drivers.filter((driver) => driver.isActive).length;

  return (
    <section aria-labelledby="zv-drivers-title" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <h2 id="zv-drivers-title" className="min-w-0 basis-full text-lg font-extrabold sm:basis-0 sm:flex-1">
          حسابات وصلاحيات المندوبين{' '}
          <span className="text-sm text-ink-muted">
            (<span className="zv-num">{active}</span> نشط)
          </span>
        </h2>
        {mayCreate ? (
          <Button onClick={() => setCreating(true)}>
            <UserPlus className="h-4 w-4" aria-hidden="true" />
            إضافة مندوب جديد
          </Button>
        ) : null}
      </div>
      {data.drivers.length === 0 ? (
        <EmptyState
          icon={<Users className="h-6 w-6" aria-hidden="true" />}
          title="لا يوجد مندوبون مسجّلون بعد"
          description="أنشئ حساب أول مندوب ليتمكن من تسجيل الدخول واستلام خط السير على هاتفه."
        />
      ) : (
        <ul className="grid gap-2 md:grid-cols-2 xl:grid-cols-3">
          {data.drivers.map((driver) => (
            <li
              key={driver.id}
              className="flex flex-col gap-1 rounded-2xl border border-border-hairline bg-bg-surface p-4"
            >
              <p className="flex flex-wrap items-center gap-2 font-extrabold">
                {driver.fullName}
                {driver.isActive ? null : <Badge tone="danger">متوقف</Badge>}
                {driver.isActive && driver.canOverridePrice ? <Badge tone="warn">تعديل سعر</Badge> : null}
              </p>
              <p className="text-xs text-ink-muted">
                {driver.vehicleName || 'مركبة توزيع'} ·{' '}
                <span className="zv-num" dir="ltr">
                  {driver.username}
                </span>
              </p>
            </li>
          ))}
        </ul>
      )}
      {creating ? <CreateDriverDialog onClose={() => setCreating(false)} /> : null}
    </section>
  );
}

export function CreateDriverDialog({ onClose }: { onClose: () => void }) {
  const { isOnline, createDriverAccount } = useApp();
  const [form, setForm] = useState<DriverForm>(EMPTY_DRIVER_FORM);
  const [shown, setShown] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (patch: Partial<DriverForm>) => {
    setForm((previous) => ({ ...previous, ...patch }));
    setError(null);
  };
  const save = useBusyAction(async () => {
    const checked = driverAccountFromForm(form, isOnline);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    const result = await createDriverAccount(checked.account);
    if (!result.ok) {
      setError(result.error || driverFormTexts.failed);
      return;
    }
    onClose();
  });
  const input = 'min-h-12 rounded-2xl border border-border-strong bg-bg-surface px-3 text-sm';

  return (
    <Modal
      title="إنشاء حساب مندوب جديد"
      subtitle="يُنشأ الحساب فوراً ليتمكن المندوب من الدخول من هاتفه واستلام جولته"
      onClose={onClose}
      preventClose={save.busy}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void save.run();
        }}
      >
        {isOnline ? null : (
          <p role="status" className="rounded-xl bg-warn-soft p-3 text-xs font-bold text-warn">
            {driverFormTexts.offline}
          </p>
        )}
        <Field label="الاسم الكامل للمندوب" required>
          <input
            className={input}
            value={form.fullName}
            onChange={(event) => set({ fullName: event.target.value })}
          />
        </Field>
        <Field label="اسم المستخدم (أو الهاتف)" required>
          <input
            className={input}
            dir="ltr"
            autoComplete="off"
            value={form.username}
            onChange={(event) => set({ username: event.target.value })}
          />
        </Field>
        <div className="flex items-end gap-2">
          <div className="flex-1">
            <Field label="كلمة المرور (6 أحرف+)" required>
              <input
                className={`${input} w-full`}
                dir="ltr"
                type={shown ? 'text' : 'password'}
                autoComplete="new-password"
                value={form.password}
                onChange={(event) => set({ password: event.target.value })}
              />
            </Field>
          </div>
          <button
            type="button"
            onClick={() => setShown((value) => !value)}
            aria-label={shown ? 'إخفاء كلمة المرور' : 'إظهار كلمة المرور'}
            className="inline-flex h-12 w-12 items-center justify-center rounded-2xl border border-border-hairline"
          >
            {shown ? (
              <EyeOff className="h-5 w-5" aria-hidden="true" />
            ) : (
              <Eye className="h-5 w-5" aria-hidden="true" />
            )}
          </button>
        </div>
        <Field label="اسم المركبة / خط التوزيع">
          <input
            className={input}
            value={form.vehicleName}
            onChange={(event) => set({ vehicleName: event.target.value })}
          />
        </Field>
        <Switch
          label="السماح للمندوب بتعديل السعر للزبائن"
          checked={form.canOverridePrice}
          onChange={(checked) => set({ canOverridePrice: checked })}
        />
        {form.canOverridePrice ? (
          <Field
            label="الحد الأقصى لنسبة التعديل (%)"
            hint="أدخل نسبة بين 1 و 100 أو اتركه فارغاً ليكون مفتوحاً"
          >
            <input
              className={input}
              inputMode="decimal"
              dir="ltr"
              value={form.maxPercent}
              onChange={(event) => set({ maxPercent: event.target.value })}
            />
          </Field>
        ) : null}
        {error ? (
          <p role="alert" className="rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button type="submit" size="lg" fullWidth disabled={!isOnline || save.busy}>
          {save.busy ? 'جاري الإنشاء...' : 'إنشاء حساب المندوب'}
        </Button>
      </form>
    </Modal>
  );
}
