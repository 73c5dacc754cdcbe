// A warehouse count of one product, sent as the absolute stock.
import { useState } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { adjustProductStock, stockAdjustedText } from '../../../core/actions/adjustProductStock';
import type { Product } from '../../../core/store';
import { Button, Field, Modal, useBusyAction } from '../../../ui';
import { kgInputText } from '../shared/amountEntry';
import { failureText } from '../shared/failureText';
import { cartonsAndPieces, readStockCount } from './catalogList';

const FALLBACK = 'تعذّر تحديث المخزون، يرجى المحاولة مجدداً.';

export function StockCountDialog({ product, onClose }: { product: Product; onClose: () => void }) {
  const { runWrite, notify } = useApp();
  const start = cartonsAndPieces(product);
  const [kg, setKg] = useState(() => kgInputText(product.warehouseWeightMilli));
  const [cartons, setCartons] = useState(String(start.cartons));
  const [pieces, setPieces] = useState(String(start.pieces));
  const [error, setError] = useState<string | null>(null);
  const save = useBusyAction(async () => {
    const reading = readStockCount(product, { kg, cartons, pieces });
    if (!reading.ok) {
      setError(reading.message);
      return;
    }
    try {
      await runWrite(adjustProductStock, { productId: product.id, patch: reading.patch });
    } catch (failure) {
      setError(failureText(failure, FALLBACK));
      return;
    }
    notify(stockAdjustedText(product.name), 'success');
    onClose();
  });
  const typed = (set: (value: string) => void) => (value: string) => {
    set(value);
    setError(null);
  };
  const input =
    'zv-num min-h-12 rounded-2xl border border-border-strong bg-bg-surface px-3 text-base font-bold';
  return (
    <Modal
      title={`جرد وتعديل مخزون — ${product.name}`}
      subtitle="يضبط كمية المستودع الفعلية دون تغيير أسعار البيع"
      onClose={onClose}
      preventClose={save.busy}
      maxWidthClass="sm:max-w-md"
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void save.run();
        }}
      >
        {product.saleMode === 'weight' ? (
          <Field label="الكمية المتوفرة حالياً بالكيلوغرام (كغ)">
            <input
              dir="ltr"
              inputMode="decimal"
              value={kg}
              onChange={(event) => typed(setKg)(event.target.value)}
              className={input}
            />
          </Field>
        ) : (
          <div className="grid grid-cols-2 gap-3">
            <Field label="عدد الكراتين الكاملة">
              <input
                dir="ltr"
                inputMode="numeric"
                value={cartons}
                onChange={(event) => typed(setCartons)(event.target.value)}
                className={input}
              />
            </Field>
            <Field label={`قطع مفردة إضافية (العبوة: ${product.piecesPerCarton})`}>
              <input
                dir="ltr"
                inputMode="numeric"
                value={pieces}
                onChange={(event) => typed(setPieces)(event.target.value)}
                className={input}
              />
            </Field>
          </div>
        )}
        {error ? (
          <p role="alert" className="rounded-xl bg-danger-soft p-3 text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button type="submit" fullWidth disabled={save.busy}>
          {save.busy ? 'جاري التحديث...' : 'اعتماد المخزون'}
        </Button>
      </form>
    </Modal>
  );
}
