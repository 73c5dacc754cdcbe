// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createLocationStore, type FixAnswer, type LocationFeed } from '../../core/location';
import { withSearchKeys, type Place } from '../search';
import { stubMap } from '../testing/stubMapView';
import { MapLocationPicker, type MapLocationPickerProps } from './MapLocationPicker';

vi.mock('../LazyMapView', async () => ({
  LazyMapView: (await import('../testing/stubMapView')).StubMapView,
}));

afterEach(cleanup);

const VILLAGE: Place = withSearchKeys({
  nameAr: 'عريقة',
  subdistrict: 'المزرعة',
  type: 'village',
  lat: 32.9,
  lon: 36.4,
});
const TOWN: Place = withSearchKeys({
  nameAr: 'شهبا',
  district: 'شهبا',
  type: 'city',
  lat: 32.855,
  lon: 36.63,
});
const PLACES = [VILLAGE, TOWN];

function feed(answer?: FixAnswer | (() => Promise<FixAnswer>)) {
  const store = createLocationStore(() => Date.now());
  const requestFix = vi.fn((): Promise<FixAnswer> => {
    if (typeof answer === 'function') return answer();
    return Promise.resolve(answer ?? { ok: false, reason: 'timeout' });
  });
  const location: LocationFeed = { store, requestFix };
  return { store, requestFix, location };
}

const okFix = (lat: number, lng: number, accuracyM: number): FixAnswer => {
  const store = createLocationStore();
  store.setLocationFix({ lat, lng, accuracyM });
  return { ok: true, snapshot: store.getSnapshot() };
};

function openPicker(props: Partial<MapLocationPickerProps> & Pick<MapLocationPickerProps, 'location'>) {
  const onConfirmPickOnly = vi.fn();
  const onSubmitShopForm = vi.fn(() => Promise.resolve());
  const onClose = vi.fn();
  render(
    <MapLocationPicker
      open
      mode="driver_request"
      existingShops={[]}
      theme="light"
      styleMode="basic"
      loadPlaces={() => Promise.resolve(PLACES)}
      onClose={onClose}
      onConfirmPickOnly={onConfirmPickOnly}
      onSubmitShopForm={onSubmitShopForm}
      {...props}
    />,
  );
  return { onConfirmPickOnly, onSubmitShopForm, onClose, dialog: screen.getByRole('dialog') };
}

const place = () => screen.getByTestId('picker-place').textContent;

describe('MapLocationPicker', () => {
  it('renders nothing while closed', () => {
    render(
      <MapLocationPicker
        open={false}
        mode="pick_only"
        existingShops={[]}
        theme="light"
        styleMode="basic"
        location={feed().location}
        onClose={() => undefined}
      />,
    );
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks for one fix at the region centre and moves there unless the user has moved the map', async () => {
    const { location, requestFix } = feed(okFix(32.9, 36.40001, 12));
    openPicker({ location });
    expect(requestFix).toHaveBeenCalledExactlyOnceWith(6500);
    await waitFor(() =>
      expect(stubMap.props?.focusTarget).toMatchObject({ lat: 32.9, zoom: 17, gpsAccuracyM: 12 }),
    );
    await waitFor(() => expect(place()).toBe('داخل عريقة'));
    expect(screen.getByRole('button', { name: /موقعي/ }).textContent).toContain('دقيق');

    cleanup();
    let release: (answer: FixAnswer) => void = () => undefined;
    const slow = feed(() => new Promise<FixAnswer>((resolve) => (release = resolve)));
    openPicker({ location: slow.location });
    act(() => stubMap.drag(32.855, 36.63));
    await act(async () => {
      release(okFix(32.9, 36.4, 12));
      await Promise.resolve();
    });
    expect(stubMap.props?.focusTarget ?? null).toBeNull();
    expect(place()).toBe('داخل شهبا');
    expect(stubMap.props?.centerPinHint).toBeUndefined();
  });

  it('hints at a weak fix until the pin is moved by hand, then warns of a shop next door', async () => {
    const { location, store } = feed();
    store.setLocationFix({ lat: 32.9, lng: 36.4, accuracyM: 80 });
    const shops = [{ id: 's1', name: 'بقالية الأمل', lat: 32.90018, lng: 36.4, isActive: true }];
    openPicker({ location, existingShops: shops });
    expect(
      await screen.findByText('إشارة الموقع تقريبية — حرّك الخريطة قليلاً لوضع الدبوس على باب المحل بدقة.'),
    ).toBeTruthy();
    expect(screen.getByRole('button', { name: /موقعي/ }).textContent).toContain('تقريبي');
    expect(stubMap.props?.centerPinHint).toBe('حرّك الخريطة وضع الدبوس على باب المحل');
    act(() => stubMap.drag(32.90001, 36.4));
    expect(screen.queryByText(/إشارة الموقع تقريبية/)).toBeNull();
    expect(screen.getByText('تنبيه: يوجد محل مسجّل قريب جداً («بقالية الأمل» على بعد 19 م).')).toBeTruthy();
    expect(stubMap.props?.centerPinHint).toBeUndefined();
  });

  it.each<[string, FixAnswer, string]>([
    [
      'a refusal',
      { ok: false, reason: 'denied' },
      'صلاحية الموقع مرفوضة — اسمح للتطبيق بالوصول للموقع من إعدادات الجهاز.',
    ],
    [
      'no location service',
      { ok: false, reason: 'unavailable' },
      'خدمة تحديد الموقع (GPS) متوقفة — شغّل الموقع ثم أعد المحاولة.',
    ],
    [
      'a time-out',
      { ok: false, reason: 'timeout' },
      'تأخر التقاط إشارة الأقمار — قف في مكان مكشوف أو حرّك الخريطة يدوياً.',
    ],
    [
      'a network fix of 4 km',
      okFix(32.9, 36.4, 4000),
      'إشارة الموقع تقريبية جداً — فعّل الموقع الدقيق أو ابحث عن القرية يدوياً.',
    ],
  ])('"موقعي" answering %s shows its message with a retry', async (_name, answer, text) => {
    const { location, requestFix } = feed(answer);
    openPicker({ location, initialLocation: { lat: 32.9, lng: 36.4, name: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: /موقعي/ }));
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain(text);
    fireEvent.click(within(alert).getByRole('button', { name: 'إعادة المحاولة' }));
    await waitFor(() => expect(requestFix).toHaveBeenCalledTimes(2));
    expect(requestFix).toHaveBeenLastCalledWith(9000);
  });

  it('searches villages, shops and coordinates, and jumps to what is chosen', async () => {
    const { location } = feed();
    const shops = [{ id: 's1', name: 'فرن عريقة', area: 'عريقة', lat: 32.901, lng: 36.401 }];
    openPicker({
      location,
      existingShops: shops,
      initialLocation: { lat: 32.855, lng: 36.63, area: 'شهبا' },
    });
    const search = screen.getByRole('searchbox');
    fireEvent.focus(search);
    fireEvent.change(search, { target: { value: 'عريقه' } });
    const list = await screen.findByRole('listbox');
    const options = within(list)
      .getAllByRole('option')
      .map((option) => option.textContent);
    expect(options).toEqual(['عريقةالمزرعة', 'فرن عريقةعريقة']);
    fireEvent.click(within(list).getAllByRole('button')[0]!);
    expect(stubMap.props?.focusTarget).toMatchObject({ lat: 32.9, lng: 36.4, zoom: 15.5 });
    expect(stubMap.props?.focusTarget?.gpsAccuracyM).toBeUndefined();
    expect((search as HTMLInputElement).value).toBe('عريقة');

    fireEvent.change(search, { target: { value: '32.7, 36.5' } });
    fireEvent.keyDown(search, { key: 'Enter' });
    expect(stubMap.props?.focusTarget).toMatchObject({ lat: 32.9 });
    fireEvent.change(search, { target: { value: '!3d32.712345!4d36.571234' } });
    fireEvent.focus(search);
    expect(screen.getByText('الانتقال إلى الإحداثيات')).toBeTruthy();
    expect(screen.getByText(/^32\.7123[45], 36\.57123$/)).toBeTruthy();
    fireEvent.keyDown(search, { key: 'Enter' });
    expect(stubMap.props?.focusTarget).toMatchObject({ lat: 32.712345, lng: 36.571234, zoom: 17 });
  });

  it('keeps a shop saved at the region centre there, returns the place rounded and closes', async () => {
    const { location, store } = feed();
    store.setLocationFix({ lat: 32.9, lng: 36.4, accuracyM: 10 });
    const { onConfirmPickOnly, onClose } = openPicker({
      location,
      mode: 'pick_only',
      initialLocation: { lat: 32.7089, lng: 36.5695, name: 'كشك', area: 'السويداء' },
    });
    expect(screen.getByRole('heading', { name: 'تعديل موقع «كشك»' })).toBeTruthy();
    expect(stubMap.props?.initialCenter).toMatchObject({ lat: 32.7089, lng: 36.5695, zoom: 16.5 });
    expect(stubMap.props?.ghostOrigin).toMatchObject({ lat: 32.7089, lng: 36.5695 });
    act(() => stubMap.drag(32.8550004, 36.6300004));
    await waitFor(() => expect(place()).toBe('داخل شهبا'));
    fireEvent.click(screen.getByRole('button', { name: 'تأكيد الموقع هنا' }));
    expect(onConfirmPickOnly).toHaveBeenCalledExactlyOnceWith({ lat: 32.855, lng: 36.63, area: 'شهبا' });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('fills the details, lets Escape step back to the pin, and stays open when saving fails', async () => {
    const { location } = feed();
    const onSubmitShopForm = vi.fn(() => Promise.reject(new Error('NETWORK_ERROR')));
    const { onClose } = openPicker({
      location,
      mode: 'manager_create',
      drivers: [{ id: 'd1', fullName: 'سامر' }],
      onSubmitShopForm,
      initialLocation: { lat: 32.9, lng: 36.4 },
    });
    await waitFor(() => expect(place()).toBe('داخل عريقة'));
    fireEvent.click(screen.getByRole('button', { name: 'هذا هو المحل — متابعة' }));
    expect(screen.getByText(/الموقع:/).textContent).toContain('الموقع: داخل عريقة');
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'هذا هو المحل — متابعة' }));
    fireEvent.change(screen.getByLabelText(/اسم المحل/), { target: { value: 'محل الورد' } });
    fireEvent.change(screen.getByLabelText('المندوب المسؤول'), { target: { value: 'd1' } });
    fireEvent.change(screen.getByLabelText('عملة الحساب'), { target: { value: 'USD' } });
    fireEvent.change(screen.getByLabelText('ملاحظات إضافية'), { target: { value: '  بجانب المدرسة ' } });
    fireEvent.click(screen.getByRole('button', { name: 'حفظ المحل على الخريطة' }));
    await waitFor(() => expect(onSubmitShopForm).toHaveBeenCalledOnce());
    expect(onSubmitShopForm).toHaveBeenCalledWith({
      name: 'محل الورد',
      ownerName: '',
      area: 'عريقة',
      phone: '',
      currency: 'USD',
      lat: 32.9,
      lng: 36.4,
      assignedDriverId: 'd1',
      note: 'بجانب المدرسة',
    });
    await waitFor(() => expect(screen.getByRole('button', { name: 'حفظ المحل على الخريطة' })).toBeTruthy());
    expect(onClose).not.toHaveBeenCalled();
  });
});
