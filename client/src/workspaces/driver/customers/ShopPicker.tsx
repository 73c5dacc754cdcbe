// The location picker as the customers tab opens it: "محل جديد" proposes a shop to the manager,
// "تصحيح الموقع" moves a shop's pin. Failures are told in a toast; the picker keeps what was typed.
import { useMemo } from 'react';
import type { Customer } from '../../../core/store';
import { READ_ONLY } from '../../../core/actions/writeContext';
import { isValidCoordinate } from '../../../core/rules/coordinates';
import { pageLocationFeed } from '../../../app/location';
import { useApp } from '../../../app/session/AppContext';
import { MapLocationPicker, type ShopForm } from '../../../map/picker/MapLocationPicker';
import type { PickerShop } from '../../../map/picker/pickerRules';
import { customerText as t } from './customerTexts';
import { errorText } from './errorText';
import { useCustomerActions } from './useCustomerActions';

export interface ShopPickerProps {
  customers: readonly Customer[];
  /** The shop whose position is corrected; absent for a new shop. */
  moving?: Customer;
  onClose: () => void;
  registerBack?: (handler: (() => boolean) | null) => void;
}

export function ShopPicker({ customers, moving, onClose, registerBack }: ShopPickerProps) {
  const { activeCompany, theme, mapStyleMode, notify } = useApp();
  const { sendShopRequest, moveShop } = useCustomerActions();
  const existingShops = useMemo<PickerShop[]>(
    () =>
      customers.map((customer) => ({
        id: customer.id,
        name: customer.name,
        area: customer.area,
        lat: customer.lat,
        lng: customer.lng,
        isActive: customer.isActive,
      })),
    [customers],
  );
  const tell = (failure: unknown, fallback: string) => {
    // A read-only support view has told the user already.
    if (failure instanceof Error && failure.message === READ_ONLY) return;
    notify(errorText(failure, fallback), 'danger');
  };
  const common = {
    open: true,
    onClose,
    existingShops,
    theme,
    styleMode: mapStyleMode,
    location: pageLocationFeed,
    ...(registerBack ? { registerBack } : {}),
  };

  if (moving) {
    const placed = isValidCoordinate(moving.lat, moving.lng);
    return (
      <MapLocationPicker
        {...common}
        mode="pick_only"
        initialLocation={{
          ...(placed ? { lat: moving.lat, lng: moving.lng } : {}),
          name: moving.name,
          ...(moving.area ? { area: moving.area } : {}),
        }}
        excludeShopIdFromDuplicateCheck={moving.id}
        onConfirmPickOnly={(place) => {
          moveShop({ customerId: moving.id, ...place }).catch((failure: unknown) =>
            tell(failure, t.relocateFailed),
          );
        }}
      />
    );
  }

  const submit = async (form: ShopForm) => {
    try {
      await sendShopRequest({
        name: form.name,
        ownerName: '',
        area: form.area.trim() || t.defaultArea,
        phone: form.phone,
        currency: form.currency,
        lat: form.lat,
        lng: form.lng,
        note: form.note ?? '',
      });
    } catch (failure) {
      tell(failure, t.requestFailed);
      throw failure;
    }
  };
  return (
    <MapLocationPicker
      {...common}
      mode="driver_request"
      defaultCurrency={activeCompany?.defaultCurrency ?? 'SYP'}
      onSubmitShopForm={submit}
    />
  );
}
