// The product editor: a new product with its opening stock, or a stored one's prices and data
// without touching its live warehouse count.
import { useState, type ReactNode } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { PRODUCT_SAVED_TEXT, upsertProduct } from '../../../core/actions/upsertProduct';
import { readProductCost, saveProductCost } from '../../../core/actions/saveProductCost';
import {
  metaKeys,
  type Company,
  type Currency,
  type Product,
  type ProductGroup,
  type SaleMode,
} from '../../../core/store';
import { metaEntry } from '../../../core/store/queries';
import { useQuery } from '../../../app/query/useQuery';
import { Button, Field, Modal, MoneyText, Switch, useBusyAction } from '../../../ui';
import { failureText } from '../shared/failureText';
import { useAddGroup } from './GroupDialog';
import {
  companyRate,
  editProductForm,
  newProductForm,
  opensAdvanced,
  productFormTexts,
  productFromForm,
  profitPreview,
  saleModeLocked,
  switchCurrency,
  type ProductForm,
} from './productForm';

const FALLBACK = 'تعذّر حفظ المادة، يرجى المحاولة مجدداً.';
const NEW_GROUP = '__new__';

function Choice<T extends string>({
  label,
  options,
  value,
  onChange,
  disabled = {},
}: {
  label: string;
  options: [T, string][];
  value: T;
  onChange: (value: T) => void;
  disabled?: Partial<Record<T, boolean>>;
}) {
  return (
    <div role="radiogroup" aria-label={label} className="flex gap-1 rounded-xl bg-bg-subtle p-1">
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          role="radio"
          aria-checked={value === option}
          disabled={disabled[option] === true}
          onClick={() => onChange(option)}
          className={`min-h-11 flex-1 rounded-lg px-3 text-sm font-bold disabled:opacity-40 ${
            value === option ? 'bg-bg-surface text-brand-deep shadow-sm' : 'text-ink-muted'
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

const money = (currency: Currency) => (currency === 'USD' ? '($)' : '(ل.س)');

export function ProductEditor({
  product,
  groups,
  company,
  onClose,
}: {
  product: Product | null;
  groups: readonly ProductGroup[];
  company: Company;
  onClose: () => void;
}) {
  const costEntry = useQuery(metaEntry, product ? metaKeys.productCost(product.id) : '');
  // A stored product opens once its cost note is read; a new one at once.
  if (product && costEntry === undefined) return null;
  const cost = product ? readProductCost(costEntry?.value, product.baseCurrency) : null;
  return (
    <EditorForm
      initial={product ? editProductForm(product, cost, company) : newProductForm(groups, company)}
      groups={groups}
      company={company}
      onClose={onClose}
    />
  );
}

function EditorForm({
  initial,
  groups,
  company,
  onClose,
}: {
  initial: ProductForm;
  groups: readonly ProductGroup[];
  company: Company;
  onClose: () => void;
}) {
  const { runWrite, notify, writeContext } = useApp();
  const [form, setForm] = useState(initial);
  const [advanced, setAdvanced] = useState(() => opensAdvanced(initial));
  const [error, setError] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [newGroup, setNewGroup] = useState<string | null>(null);
  const addGroup = useAddGroup(groups);
  const rate = companyRate(company);
  const isNew = form.id === null;
  const weight = form.saleMode === 'weight';
  const locked = saleModeLocked(form);
  const profit = profitPreview(form);

  const set = (patch: Partial<ProductForm>) => {
    setForm((previous) => ({ ...previous, ...patch }));
    setError(null);
  };

  const chooseMode = (mode: SaleMode) => {
    if (mode === form.saleMode) return;
    if (locked) {
      setError(productFormTexts.saleModeLocked);
      return;
    }
    set({ saleMode: mode });
    setNote(null);
  };

  const save = useBusyAction(async () => {
    const result = productFromForm(form, company.id, new Date().toISOString());
    if (!result.ok) {
      setError(result.message);
      if (result.expandAdvanced) setAdvanced(true);
      return;
    }
    try {
      const saved = await runWrite(upsertProduct, {
        product: result.product,
        adjustStock: result.adjustStock,
      });
      await saveProductCost(writeContext(), {
        productId: saved.id,
        minor: result.costMinor,
        currency: saved.baseCurrency,
      });
    } catch (failure) {
      setError(failureText(failure, FALLBACK));
      return;
    }
    notify(PRODUCT_SAVED_TEXT, 'success');
    onClose();
  });

  const createGroup = async () => {
    const result = await addGroup(newGroup ?? '');
    if ('error' in result) {
      setError(result.error);
      return;
    }
    setNewGroup(null);
    set({ groupId: result.group.id });
  };

  const input = 'min-h-12 w-full rounded-2xl border border-border-strong bg-bg-surface px-3 text-sm';
  const figures = `${input} zv-num text-base font-bold`;
  const advancedFields: ReactNode[] = [];
  if (!weight) {
    advancedFields.push(
      <Field key="ppc" label="عدد القطع بالكرتونة (1 - 10,000)">
        <input
          dir="ltr"
          inputMode="numeric"
          className={figures}
          value={form.piecesPerCarton}
          onChange={(event) => set({ piecesPerCarton: event.target.value })}
        />
      </Field>,
      <div key="mode" className="flex flex-col gap-1.5">
        <span className="text-sm font-bold">تسعير القطعة المفردة</span>
        <Choice
          label="تسعير القطعة المفردة"
          options={[
            ['auto', 'تلقائي (سعر الكرتونة / العدد)'],
            ['custom', 'سعر قطعة مخصّص'],
          ]}
          value={form.piecePriceMode}
          onChange={(mode) => set({ piecePriceMode: mode })}
        />
      </div>,
    );
    if (form.piecePriceMode === 'custom') {
      advancedFields.push(
        <Field key="piece" label={`سعر القطعة المخصّص ${money(form.currency)}`}>
          <input
            dir="ltr"
            inputMode="decimal"
            className={figures}
            value={form.customPiecePrice}
            onChange={(event) => set({ customPiecePrice: event.target.value })}
          />
        </Field>,
      );
    }
  } else {
    advancedFields.push(
      <Field key="pkg" label="وزن الكيس / العبوة المرجعي بالكيلو (اختياري)">
        <input
          dir="ltr"
          inputMode="decimal"
          className={figures}
          value={form.packageWeightKg}
          onChange={(event) => set({ packageWeightKg: event.target.value })}
        />
      </Field>,
    );
  }
  advancedFields.push(
    <Field key="sku" label="رمز المادة SKU (اختياري)">
      <input
        dir="ltr"
        className={input}
        value={form.sku}
        onChange={(event) => set({ sku: event.target.value })}
      />
    </Field>,
    <Field key="cost" label={`سعر التكلفة الاسترشادي ${money(form.currency)}`}>
      <input
        dir="ltr"
        inputMode="decimal"
        placeholder="اختياري — للإدارة فقط"
        className={figures}
        value={form.cost}
        onChange={(event) => set({ cost: event.target.value })}
      />
    </Field>,
  );
  if (profit) {
    advancedFields.push(
      <p key="profit" className="rounded-xl bg-bg-subtle p-3 text-sm">
        صافي الربح للوحدة والهامش:{' '}
        <span className={`font-extrabold ${profit.negative ? 'text-danger' : 'text-brand-deep'}`}>
          <MoneyText value={profit.profitMinor} cur={form.currency} /> ·{' '}
          <span className="zv-num" dir="ltr">
            {profit.marginText}
          </span>
        </span>
      </p>,
    );
  }
  if (isNew) {
    advancedFields.push(
      weight ? (
        <Field key="open" label="الكمية الافتتاحية في المستودع بالكيلو (اختياري)">
          <input
            dir="ltr"
            inputMode="decimal"
            className={figures}
            value={form.openingKg}
            onChange={(event) => set({ openingKg: event.target.value })}
          />
        </Field>
      ) : (
        <Field key="open" label="الكمية الافتتاحية في المستودع (عدد الكراتين — اختياري)">
          <input
            dir="ltr"
            inputMode="numeric"
            className={figures}
            value={form.openingCartons}
            onChange={(event) => set({ openingCartons: event.target.value })}
          />
        </Field>
      ),
    );
  }

  return (
    <Modal
      title={isNew ? 'إضافة مادة جديدة' : 'تعديل تسعير وبيانات المادة'}
      subtitle={
        isNew
          ? 'أدخل الاسم والزمرة والسعر الأساسي للبدء فوراً'
          : 'يُحدّث السعر والبيانات دون المساس بكمية المستودع الحية'
      }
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
        <Field label="اسم المادة" required>
          <input
            className={input}
            value={form.name}
            placeholder={weight ? 'مثال: سكر أبيض فرط' : 'مثال: زيت دوار الشمس 1 لتر'}
            onChange={(event) => set({ name: event.target.value })}
          />
        </Field>
        <Field label="الزمرة">
          <select
            className={input}
            value={newGroup === null ? form.groupId : NEW_GROUP}
            onChange={(event) => {
              if (event.target.value === NEW_GROUP) setNewGroup('');
              else {
                setNewGroup(null);
                set({ groupId: event.target.value });
              }
            }}
          >
            <option value="">عام (بدون زمرة)</option>
            {groups.map((group) => (
              <option key={group.id} value={group.id}>
                {group.name}
              </option>
            ))}
            <option value={NEW_GROUP}>زمرة جديدة</option>
          </select>
        </Field>
        {newGroup === null ? null : (
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <Field label="اسم الزمرة الجديدة">
                <input
                  className={input}
                  value={newGroup}
                  onChange={(event) => setNewGroup(event.target.value)}
                />
              </Field>
            </div>
            <Button variant="secondary" onClick={() => void createGroup()}>
              إضافة
            </Button>
          </div>
        )}
        <div className="flex flex-col gap-2">
          <Choice
            label="وحدة البيع"
            options={[
              ['unit', 'كرتونة'],
              ['weight', 'كغ'],
            ]}
            value={form.saleMode}
            onChange={chooseMode}
            disabled={locked ? { unit: form.saleMode !== 'unit', weight: form.saleMode !== 'weight' } : {}}
          />
          {locked ? <p className="text-xs text-ink-muted">{productFormTexts.saleModeLockedHint}</p> : null}
        </div>
        <div className="flex items-end gap-2">
          <div className="flex-1">
            <Field label={weight ? 'السعر الأساسي (للكيلو)' : 'السعر الأساسي (للكرتونة)'} required>
              <input
                dir="ltr"
                inputMode="decimal"
                className={figures}
                value={form.price}
                onChange={(event) => set({ price: event.target.value })}
              />
            </Field>
          </div>
          <div className="w-32">
            <Choice
              label="العملة"
              options={[
                ['SYP', 'ل.س'],
                ['USD', '$'],
              ]}
              value={form.currency}
              onChange={(currency) => {
                const switched = switchCurrency(form, currency, rate);
                setForm(switched.form);
                setNote(switched.note);
                setError(null);
              }}
            />
          </div>
        </div>
        {note ? (
          <p role="status" className="rounded-xl bg-info-soft p-2 text-xs font-bold text-info">
            {note}
          </p>
        ) : null}
        <details
          open={advanced}
          onToggle={(event) => setAdvanced(event.currentTarget.open)}
          className="rounded-2xl border border-border-hairline"
        >
          <summary className="flex min-h-11 cursor-pointer items-center px-4 text-sm font-bold">
            خيارات متقدمة (العبوة، سعر التكلفة، المخزون الافتتاحي)
          </summary>
          <div className="flex flex-col gap-3 px-4 pb-4">{advancedFields}</div>
        </details>
        <Switch
          label="المادة فعّالة للمندوبين"
          checked={form.isActive}
          onChange={(checked) => set({ isActive: checked })}
        />
        {error ? (
          <p role="alert" className="rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button type="submit" size="lg" fullWidth disabled={save.busy || form.name.trim() === ''}>
          {save.busy ? 'جاري الحفظ...' : 'حفظ المادة'}
        </Button>
      </form>
    </Modal>
  );
}
