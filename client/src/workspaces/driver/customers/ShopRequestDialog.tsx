// Proposing a new shop to the manager, placed by the device position or pasted coordinates.
import { useState } from 'react';
import type { Currency } from '../../../core/store';
import type { LatLng } from '../../../app/location';
import { Button, Field, Modal, useBusyAction } from '../../../ui';
import { customerText as t } from './customerTexts';
import { errorText } from './errorText';
import { PositionPicker } from './PositionPicker';
import { useCustomerActions } from './useCustomerActions';

const inputClass = 'min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm';

export function ShopRequestDialog({
  defaultCurrency,
  onClose,
}: {
  defaultCurrency: Currency;
  onClose: () => void;
}) {
  const { sendShopRequest } = useCustomerActions();
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [area, setArea] = useState<string>(t.defaultArea);
  const [currency, setCurrency] = useState<Currency>(defaultCurrency);
  const [note, setNote] = useState('');
  const [position, setPosition] = useState<LatLng | null>(null);
  const [error, setError] = useState<string | null>(null);
  const { run, busy } = useBusyAction(async () => {
    if (name.trim() === '') return setError(t.shopNameRequired);
    setError(null);
    try {
      await sendShopRequest({
        name,
        ownerName: '',
        area: area.trim() || t.defaultArea,
        phone,
        currency,
        lat: position?.lat ?? 0,
        lng: position?.lng ?? 0,
        note,
      });
      onClose();
    } catch (failure) {
      setError(errorText(failure, t.requestFailed));
    }
  });

  return (
    <Modal title={t.requestTitle} subtitle={t.requestSubtitle} onClose={onClose} preventClose={busy}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void run();
        }}
      >
        <Field label={t.shopName} required>
          <input value={name} onChange={(event) => setName(event.target.value)} className={inputClass} />
        </Field>
        <Field label={t.phone}>
          <input
            dir="ltr"
            inputMode="tel"
            value={phone}
            onChange={(event) => setPhone(event.target.value)}
            className={inputClass}
          />
        </Field>
        <Field label={t.area}>
          <input value={area} onChange={(event) => setArea(event.target.value)} className={inputClass} />
        </Field>
        <div role="group" aria-label={t.currency} className="flex gap-2">
          {(['SYP', 'USD'] as const).map((option) => (
            <Button
              key={option}
              type="button"
              size="sm"
              variant={currency === option ? 'primary' : 'secondary'}
              aria-pressed={currency === option}
              onClick={() => setCurrency(option)}
            >
              {option === 'USD' ? 'دولار' : 'ل.س'}
            </Button>
          ))}
        </div>
        <PositionPicker value={position} onChange={setPosition} />
        <Field label={t.note}>
          <input value={note} onChange={(event) => setNote(event.target.value)} className={inputClass} />
        </Field>
        {error ? (
          <p role="alert" className="text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button type="submit" fullWidth disabled={busy}>
          {t.requestSubmit}
        </Button>
      </form>
    </Modal>
  );
}
