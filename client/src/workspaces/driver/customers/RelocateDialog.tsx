// Correcting where a shop stands; the toast after saving offers the old place back.
import { useState } from 'react';
import type { Customer } from '../../../core/store';
import type { LatLng } from '../../../app/location';
import { Button, Modal, useBusyAction } from '../../../ui';
import { customerText as t } from './customerTexts';
import { errorText } from './errorText';
import { PositionPicker } from './PositionPicker';
import { useCustomerActions } from './useCustomerActions';

export function RelocateDialog({ customer, onClose }: { customer: Customer; onClose: () => void }) {
  const { moveShop } = useCustomerActions();
  const [position, setPosition] = useState<LatLng | null>(null);
  const [error, setError] = useState<string | null>(null);
  const { run, busy } = useBusyAction(async () => {
    if (!position) return setError(t.relocateNeedsPosition);
    try {
      await moveShop({ customerId: customer.id, ...position });
      onClose();
    } catch (failure) {
      setError(errorText(failure, t.relocateFailed));
    }
  });

  return (
    <Modal title={t.relocateTitle} subtitle={customer.name} onClose={onClose} preventClose={busy}>
      <div className="flex flex-col gap-4">
        <PositionPicker value={position} onChange={setPosition} />
        {error ? (
          <p role="alert" className="text-sm font-bold text-danger">
            {error}
          </p>
        ) : null}
        <Button fullWidth disabled={busy} onClick={() => void run()}>
          {t.relocateSave}
        </Button>
      </div>
    </Modal>
  );
}
