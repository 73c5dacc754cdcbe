// Placing a shop on the map: the user moves the map under a fixed pin until it sits on the shop's
// door, helped by the device position, a search over villages and known shops, and pasted
// coordinates. "pick_only" returns the place; the other modes go on to the shop's details.
import { ArrowRight, ChevronDown, LocateFixed, MapPin, Search, Store, X } from 'lucide-react';
import type { Map as MapLibreMap } from 'maplibre-gl';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import type { Currency } from '../../core/store';
import type { LocationFeed } from '../../core/location';
import { isCoarseAccuracy } from '../../core/location';
import { isValidCoordinate, type LatLng } from '../../core/rules/coordinates';
import { Button, Field, useModalLayer } from '../../ui';
import { parsePastedCoordinates } from '../coordinates/parsePastedCoordinates';
import { LazyMapView } from '../LazyMapView';
import { loadGazetteer, type Place } from '../search';
import type { MapStyleMode } from '../style/buildMapStyle';
import type { MapFocusTarget } from '../view/MapView';
import type { MapShop } from '../view/overlays';
import {
  accuracyChip,
  coordinatesText,
  fixZoom,
  pickerNotice,
  pickerStart,
  pickerSuggestions,
  pickerTitle,
  placeLabel,
  placeLabelText,
  round6,
  type InitialLocation,
  type PickerMode,
  type PickerShop,
  type PlaceLabel,
} from './pickerRules';
import { pickerText as t } from './pickerTexts';

export interface PickerDriver {
  id: string;
  fullName: string;
}

export interface PickedPlace {
  lat: number;
  lng: number;
  area: string;
}

export interface ShopForm {
  name: string;
  ownerName: string;
  area: string;
  phone: string;
  currency: Currency;
  lat: number;
  lng: number;
  assignedDriverId?: string;
  note?: string;
}

export interface MapLocationPickerProps {
  open: boolean;
  onClose: () => void;
  mode: PickerMode;
  title?: string;
  existingShops: readonly PickerShop[];
  drivers?: readonly PickerDriver[];
  defaultCurrency?: Currency;
  defaultDriverId?: string;
  initialLocation?: InitialLocation;
  excludeShopIdFromDuplicateCheck?: string;
  onConfirmPickOnly?: (place: PickedPlace) => void;
  /** The dialog closes once the returned promise resolves; a rejection keeps it open. */
  onSubmitShopForm?: (form: ShopForm) => Promise<unknown>;
  theme: string;
  styleMode: MapStyleMode;
  location: LocationFeed;
  loadPlaces?: () => Promise<Place[]>;
  /** Lets the shell's back button step back inside the dialog first. */
  registerBack?: (handler: (() => boolean) | null) => void;
  ensureRuntime?: () => Promise<void>;
  onMapCreated?: (map: MapLibreMap | null) => void;
}

const START_FIX_TIMEOUT_MS = 6500;
const LOCATE_TIMEOUT_MS = 9000;
const VILLAGE_ZOOM = 15.5;
const POINT_ZOOM = 17;
const EXCLUDED_SHOP_COLOUR = '#F5B800';
const OTHER_SHOP_COLOUR = '#475569';

const FIX_FAILURE = { denied: t.denied, unavailable: t.unavailable, timeout: t.timeout } as const;

export function MapLocationPicker(props: MapLocationPickerProps) {
  if (!props.open) return null;
  return <PickerDialog {...props} />;
}

function PickerDialog({
  onClose,
  mode,
  title,
  existingShops,
  drivers = [],
  defaultCurrency = 'SYP',
  defaultDriverId,
  initialLocation,
  excludeShopIdFromDuplicateCheck,
  onConfirmPickOnly,
  onSubmitShopForm,
  theme,
  styleMode,
  location,
  loadPlaces = loadGazetteer,
  registerBack,
  ensureRuntime,
  onMapCreated,
}: MapLocationPickerProps) {
  const live = useSyncExternalStore(location.store.subscribe, location.store.getSnapshot);
  // The start is decided once, when the dialog opens.
  const [start] = useState(() => pickerStart(mode, initialLocation, location.store.getSnapshot()));
  const [step, setStep] = useState<'pin' | 'details'>('pin');
  const [pin, setPin] = useState<LatLng>(start.center);
  const [moving, setMoving] = useState(false);
  const [attached, setAttached] = useState<number | null>(start.gpsAccuracyM);
  const [userControl, setUserControl] = useState(false);
  const [adjusted, setAdjusted] = useState(false);
  const [gpsError, setGpsError] = useState<string | null>(null);
  const [places, setPlaces] = useState<Place[]>([]);
  const [focus, setFocus] = useState<MapFocusTarget | null>(null);
  const [query, setQuery] = useState('');
  const [suggesting, setSuggesting] = useState(false);
  const [name, setName] = useState(mode === 'pick_only' ? '' : (initialLocation?.name ?? ''));
  const [phone, setPhone] = useState('');
  const [area, setArea] = useState(initialLocation?.area ?? '');
  const [areaEdited, setAreaEdited] = useState(false);
  const [currency, setCurrency] = useState<Currency>(defaultCurrency);
  const [driverId, setDriverId] = useState(defaultDriverId ?? '');
  const [note, setNote] = useState('');
  const [saving, setSaving] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  const userControlRef = useRef(false);
  const draggedRef = useRef(false);
  const attachedRef = useRef(attached);
  useLayoutEffect(() => {
    attachedRef.current = attached;
    userControlRef.current = userControl;
  });

  const takeControl = useCallback(() => {
    userControlRef.current = true;
    setUserControl(true);
  }, []);

  const flyTo = useCallback((point: LatLng, zoom: number, gpsAccuracyM: number | null) => {
    // The pin goes there at once; the map's own reports follow (and stand in if it cannot draw).
    setPin(point);
    setFocus((previous) => ({
      lat: point.lat,
      lng: point.lng,
      zoom,
      seq: (previous?.seq ?? 0) + 1,
      ...(gpsAccuracyM === null ? {} : { gpsAccuracyM }),
    }));
  }, []);

  useEffect(() => {
    let live = true;
    void loadPlaces()
      .then((loaded) => {
        if (live) setPlaces(loaded);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [loadPlaces]);

  // Nothing better known at the start: one fix, unless the user has moved on by then.
  useEffect(() => {
    if (!start.askForFix) return undefined;
    let open = true;
    void location.requestFix(START_FIX_TIMEOUT_MS).then((answer) => {
      if (!open || userControlRef.current || !answer.ok) return;
      const { lat, lng, accuracyM } = answer.snapshot;
      if (lat === null || lng === null || isCoarseAccuracy(accuracyM)) return;
      setAttached(accuracyM);
      setAdjusted(false);
      flyTo({ lat, lng }, fixZoom(accuracyM), accuracyM);
    });
    return () => {
      open = false;
    };
  }, [start.askForFix, location, flyTo]);

  const label = useMemo(
    () => placeLabel(places, pin, initialLocation?.area),
    [places, pin, initialLocation?.area],
  );
  const nearestName = label.kind === 'area' ? null : label.name;
  // The area follows the nearest place until the user types one.
  const shownArea = areaEdited ? area : (nearestName ?? area);

  const onPin = useCallback(
    (lat: number, lng: number, isMoving: boolean, gpsAccuracyM: number | null) => {
      setPin({ lat, lng });
      setMoving(isMoving);
      if (isMoving && gpsAccuracyM === null) {
        draggedRef.current = true;
        takeControl();
      }
      if (!isMoving && draggedRef.current) {
        draggedRef.current = false;
        if (attachedRef.current !== null) setAdjusted(true);
      }
    },
    [takeControl],
  );

  const locate = useCallback(async () => {
    takeControl();
    setGpsError(null);
    const answer = await location.requestFix(LOCATE_TIMEOUT_MS);
    if (!answer.ok) return setGpsError(FIX_FAILURE[answer.reason]);
    const { lat, lng, accuracyM } = answer.snapshot;
    if (lat === null || lng === null) return setGpsError(t.unavailable);
    if (isCoarseAccuracy(accuracyM)) return setGpsError(t.coarseFix);
    setAttached(accuracyM);
    setAdjusted(false);
    flyTo({ lat, lng }, fixZoom(accuracyM), accuracyM);
  }, [flyTo, location, takeControl]);

  const jump = useCallback(
    (point: LatLng, zoom: number, shownText: string) => {
      takeControl();
      setAttached(null);
      setAdjusted(false);
      setQuery(shownText);
      setSuggesting(false);
      flyTo(point, zoom, null);
    },
    [flyTo, takeControl],
  );

  const activeShops = useMemo(
    () => existingShops.filter((shop) => shop.isActive !== false && isValidCoordinate(shop.lat, shop.lng)),
    [existingShops],
  );
  const mapShops = useMemo<MapShop[]>(
    () =>
      activeShops.map((shop) => {
        const moved = shop.id === excludeShopIdFromDuplicateCheck;
        return {
          id: shop.id,
          name: shop.name,
          lat: shop.lat,
          lng: shop.lng,
          status: moved ? 'active' : 'unassigned',
          color: moved ? EXCLUDED_SHOP_COLOUR : OTHER_SHOP_COLOUR,
        };
      }),
    [activeShops, excludeShopIdFromDuplicateCheck],
  );
  const suggestions = useMemo(
    () => pickerSuggestions(query, places, activeShops),
    [query, places, activeShops],
  );
  const notice = pickerNotice({
    gpsError,
    attachedAccuracyM: attached,
    adjusted,
    pin,
    shops: activeShops,
    excludeId: excludeShopIdFromDuplicateCheck,
  });
  const chip = accuracyChip(attached, live);

  const back = useCallback(() => {
    if (step === 'details') setStep('pin');
    else onClose();
  }, [onClose, step]);
  useModalLayer(true, back, saving, { trapFocus: true, panelRef });
  useEffect(() => {
    if (!registerBack) return undefined;
    registerBack(() => {
      if (!saving) back();
      return true;
    });
    return () => registerBack(null);
  }, [back, registerBack, saving]);

  const ghostOrigin = useMemo(() => {
    const { lat, lng } = initialLocation ?? {};
    if (
      mode !== 'pick_only' ||
      typeof lat !== 'number' ||
      typeof lng !== 'number' ||
      !isValidCoordinate(lat, lng)
    ) {
      return null;
    }
    return { lat, lng, ...(initialLocation?.name ? { label: initialLocation.name } : {}) };
  }, [initialLocation, mode]);
  const initialCenter = useMemo(
    () => ({ ...start.center, zoom: start.zoom, gpsAccuracyM: start.gpsAccuracyM }),
    [start],
  );

  const confirm = () => {
    if (mode === 'pick_only') {
      onConfirmPickOnly?.({ lat: round6(pin.lat), lng: round6(pin.lng), area: shownArea.trim() });
      onClose();
      return;
    }
    setStep('details');
  };

  const submit = async () => {
    if (name.trim() === '' || saving) return;
    setSaving(true);
    const trimmedNote = note.trim();
    const form: ShopForm = {
      name: name.trim(),
      ownerName: '',
      area: shownArea.trim() || label.name,
      phone: phone.trim(),
      currency,
      lat: round6(pin.lat),
      lng: round6(pin.lng),
      ...(driverId ? { assignedDriverId: driverId } : {}),
      ...(trimmedNote ? { note: trimmedNote } : {}),
    };
    try {
      await onSubmitShopForm?.(form);
      onClose();
    } catch {
      // The caller has shown why; what was typed stays for another try.
      setSaving(false);
    }
  };

  const heading = pickerTitle(mode, title, initialLocation?.name);

  return createPortal(
    <div
      ref={panelRef}
      role="dialog"
      aria-modal="true"
      aria-label={heading}
      tabIndex={-1}
      className="zv-picker fixed inset-0 z-50 flex flex-col bg-bg-canvas text-ink-primary outline-none"
    >
      <header className="zv-safe-top flex items-center gap-2 border-b border-border-hairline bg-bg-surface px-3 py-2">
        <button
          type="button"
          onClick={back}
          disabled={saving}
          aria-label={t.close}
          className="inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-xl text-ink-secondary hover:bg-bg-subtle disabled:opacity-40"
        >
          {step === 'details' ? (
            <ArrowRight className="h-5 w-5" aria-hidden="true" />
          ) : (
            <X className="h-5 w-5" aria-hidden="true" />
          )}
        </button>
        <h2 className="min-w-0 flex-1 truncate text-base font-extrabold">{heading}</h2>
      </header>

      <div className={`relative min-h-0 ${step === 'pin' ? 'flex-1' : 'h-[30dvh] shrink-0'}`}>
        <LazyMapView
          theme={theme}
          styleMode={styleMode}
          location={location}
          shops={mapShops}
          centerPinMode
          centerPinBottomInsetPx={0}
          onCenterPinChange={onPin}
          {...(userControl ? {} : { centerPinHint: t.hint })}
          showLocateControl={false}
          interactive={step === 'pin'}
          initialCenter={initialCenter}
          ghostOrigin={ghostOrigin}
          focusTarget={focus}
          controlsBottomOffsetPx={16}
          {...(ensureRuntime ? { ensureRuntime } : {})}
          {...(onMapCreated ? { onMapCreated } : {})}
        />
        {step === 'pin' ? (
          <SearchBox
            query={query}
            open={suggesting}
            suggestions={suggestions}
            onQuery={(text) => {
              setQuery(text);
              setSuggesting(true);
            }}
            onOpen={setSuggesting}
            onPaste={(text) => {
              const point = parsePastedCoordinates(text);
              if (point) jump(point, POINT_ZOOM, coordinatesText(point));
              return point !== null;
            }}
            onEnter={() => {
              const point = parsePastedCoordinates(query);
              if (point) jump(point, POINT_ZOOM, coordinatesText(point));
            }}
            onVillage={(place) => jump({ lat: place.lat, lng: place.lon }, VILLAGE_ZOOM, place.nameAr)}
            onShop={(shop) => jump(shop, POINT_ZOOM, shop.name)}
            onCoordinates={(point) => jump(point, POINT_ZOOM, coordinatesText(point))}
          />
        ) : null}
      </div>

      {step === 'pin' ? (
        <section className="zv-safe-bottom border-t border-border-hairline bg-bg-surface px-4 pt-3">
          <div className="mx-auto flex w-full max-w-xl flex-col gap-3">
            <div className="flex items-center gap-2">
              <MapPin className="h-5 w-5 shrink-0 text-brand-deep" aria-hidden="true" />
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-extrabold" data-testid="picker-place">
                  <PlaceLabelText label={label} />
                </p>
                {/* The pin's own figures, for reading out over the phone or checking a pasted link. */}
                <p className="zv-num text-[11px] text-ink-muted" dir="ltr" data-testid="picker-coordinates">
                  {coordinatesText(pin)}
                </p>
              </div>
              <button
                type="button"
                onClick={() => void locate()}
                className="inline-flex min-h-11 shrink-0 items-center gap-1.5 rounded-xl border border-border-hairline bg-bg-subtle px-3 text-xs font-bold"
              >
                <LocateFixed className="h-4 w-4" aria-hidden="true" />
                {t.myLocation}
                {chip ? (
                  <span
                    className={`rounded-full px-2 py-0.5 text-[11px] ${chip === t.fine ? 'bg-success-soft text-success' : 'bg-warn-soft text-warn'}`}
                  >
                    {chip}
                  </span>
                ) : null}
              </button>
            </div>
            {notice ? (
              <div
                role={notice.kind === 'gps' ? 'alert' : 'status'}
                className={`flex items-start gap-2 rounded-xl p-3 text-xs font-bold ${notice.kind === 'duplicate' ? 'bg-danger-soft text-danger' : 'bg-warn-soft text-warn'}`}
              >
                <p className="min-w-0 flex-1">{notice.text}</p>
                {notice.kind === 'gps' ? (
                  <button
                    type="button"
                    onClick={() => void locate()}
                    className="min-h-11 shrink-0 rounded-lg bg-bg-surface px-3 text-ink-primary"
                  >
                    {t.retry}
                  </button>
                ) : null}
              </div>
            ) : null}
            <Button fullWidth size="lg" disabled={moving || saving} onClick={confirm}>
              {mode === 'pick_only' ? t.confirmPickOnly : t.confirmShop}
            </Button>
          </div>
        </section>
      ) : (
        <DetailsForm
          label={label}
          mode={mode}
          drivers={drivers}
          name={name}
          phone={phone}
          area={shownArea}
          currency={currency}
          driverId={driverId}
          note={note}
          saving={saving}
          onName={setName}
          onPhone={setPhone}
          onArea={(value) => {
            setAreaEdited(true);
            setArea(value);
          }}
          onCurrency={setCurrency}
          onDriver={setDriverId}
          onNote={setNote}
          onEditPin={() => setStep('pin')}
          onSubmit={() => void submit()}
        />
      )}
    </div>,
    document.body,
  );
}

function PlaceLabelText({ label }: { label: PlaceLabel }) {
  if (label.kind === 'near') {
    return (
      <>
        {t.near}
        {label.name} (
        <span className="zv-num" dir="ltr">
          {label.figures}
        </span>{' '}
        {label.unit})
      </>
    );
  }
  return <>{placeLabelText(label)}</>;
}

function SearchBox({
  query,
  open,
  suggestions,
  onQuery,
  onOpen,
  onPaste,
  onEnter,
  onVillage,
  onShop,
  onCoordinates,
}: {
  query: string;
  open: boolean;
  suggestions: ReturnType<typeof pickerSuggestions>;
  onQuery: (text: string) => void;
  onOpen: (open: boolean) => void;
  onPaste: (text: string) => boolean;
  onEnter: () => void;
  onVillage: (place: Place) => void;
  onShop: (shop: PickerShop) => void;
  onCoordinates: (point: LatLng) => void;
}) {
  const { coordinates, villages, shops } = suggestions;
  const empty = !coordinates && villages.length === 0 && shops.length === 0;
  // A choice is made on pointer down, before the field's blur closes the list.
  const choose = (action: () => void) => ({
    onMouseDown: (event: { preventDefault: () => void }) => event.preventDefault(),
    onClick: action,
  });
  return (
    <div className="absolute inset-x-3 top-3 z-30 mx-auto max-w-xl">
      <label className="flex min-h-12 items-center gap-2 rounded-2xl border border-border-strong bg-bg-surface px-3 shadow-lg">
        <Search className="h-4 w-4 shrink-0 text-ink-muted" aria-hidden="true" />
        <input
          type="search"
          value={query}
          placeholder={t.searchPlaceholder}
          aria-label={t.searchPlaceholder}
          onFocus={() => onOpen(true)}
          onBlur={() => onOpen(false)}
          onChange={(event) => onQuery(event.target.value)}
          onPaste={(event) => {
            if (onPaste(event.clipboardData.getData('text'))) event.preventDefault();
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              onEnter();
            }
          }}
          className="min-w-0 flex-1 bg-transparent text-sm outline-none"
        />
      </label>
      {open && !empty ? (
        <ul
          role="listbox"
          aria-label={t.searchPlaceholder}
          className="mt-2 max-h-[45dvh] overflow-y-auto rounded-2xl border border-border-hairline bg-bg-elevated p-1 shadow-xl"
        >
          {coordinates ? (
            <Suggestion icon={<MapPin className="h-4 w-4" />} {...choose(() => onCoordinates(coordinates))}>
              <span className="block text-sm font-bold">{t.jumpToCoordinates}</span>
              <span className="zv-num block text-xs text-ink-muted" dir="ltr">
                {coordinatesText(coordinates)}
              </span>
            </Suggestion>
          ) : null}
          {villages.map((place) => (
            <Suggestion
              key={`${place.nameAr}-${place.lat}-${place.lon}`}
              icon={<MapPin className="h-4 w-4" />}
              {...choose(() => onVillage(place))}
            >
              <span className="block text-sm font-bold">{place.nameAr}</span>
              <span className="block text-xs text-ink-muted">
                {place.subdistrict || place.district || ''}
              </span>
            </Suggestion>
          ))}
          {shops.map((shop) => (
            <Suggestion key={shop.id} icon={<Store className="h-4 w-4" />} {...choose(() => onShop(shop))}>
              <span className="block text-sm font-bold">{shop.name}</span>
              <span className="block text-xs text-ink-muted">{shop.area || ''}</span>
            </Suggestion>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function Suggestion({
  icon,
  children,
  onMouseDown,
  onClick,
}: {
  icon: ReactNode;
  children: ReactNode;
  onMouseDown: (event: { preventDefault: () => void }) => void;
  onClick: () => void;
}) {
  return (
    <li role="option" aria-selected="false">
      <button
        type="button"
        onMouseDown={onMouseDown}
        onClick={onClick}
        className="flex min-h-12 w-full items-center gap-3 rounded-xl px-3 py-2 text-start hover:bg-bg-subtle"
      >
        <span className="shrink-0 text-ink-muted" aria-hidden="true">
          {icon}
        </span>
        <span className="min-w-0 flex-1">{children}</span>
      </button>
    </li>
  );
}

const inputClass = 'min-h-12 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm';

function DetailsForm(props: {
  label: PlaceLabel;
  mode: PickerMode;
  drivers: readonly PickerDriver[];
  name: string;
  phone: string;
  area: string;
  currency: Currency;
  driverId: string;
  note: string;
  saving: boolean;
  onName: (value: string) => void;
  onPhone: (value: string) => void;
  onArea: (value: string) => void;
  onCurrency: (value: Currency) => void;
  onDriver: (value: string) => void;
  onNote: (value: string) => void;
  onEditPin: () => void;
  onSubmit: () => void;
}) {
  const { mode, drivers, saving } = props;
  const currencyLabel = props.currency === 'USD' ? t.usd : t.syp;
  return (
    <form
      className="zv-safe-bottom mx-auto flex min-h-0 w-full max-w-xl flex-1 flex-col gap-3 overflow-y-auto bg-bg-surface px-4 pt-3"
      onSubmit={(event) => {
        event.preventDefault();
        props.onSubmit();
      }}
    >
      <div className="flex items-center gap-2 rounded-xl bg-bg-subtle p-3 text-sm">
        <MapPin className="h-4 w-4 shrink-0 text-brand-deep" aria-hidden="true" />
        <p className="min-w-0 flex-1 truncate font-bold">
          {t.location}
          <PlaceLabelText label={props.label} />
        </p>
        <button
          type="button"
          onClick={props.onEditPin}
          className="min-h-11 shrink-0 rounded-lg px-2 text-xs font-bold text-brand-deep"
        >
          {t.editPin}
        </button>
      </div>
      <Field label={t.shopName} required>
        <input
          value={props.name}
          onChange={(event) => props.onName(event.target.value)}
          className={inputClass}
        />
      </Field>
      <Field label={t.phone}>
        <input
          dir="ltr"
          inputMode="tel"
          value={props.phone}
          onChange={(event) => props.onPhone(event.target.value)}
          className={`${inputClass} text-end`}
        />
      </Field>
      <details className="group rounded-xl border border-border-hairline">
        <summary className="flex min-h-12 cursor-pointer list-none items-center gap-2 px-3 text-sm font-bold">
          <span className="min-w-0 flex-1 truncate">
            {t.moreOptions}
            <span className="font-normal text-ink-muted">
              {' '}
              · {props.area || t.fallbackArea} · {currencyLabel}
            </span>
          </span>
          <ChevronDown className="h-4 w-4 shrink-0 transition group-open:rotate-180" aria-hidden="true" />
        </summary>
        <div className="flex flex-col gap-3 border-t border-border-hairline p-3">
          <Field label={t.area}>
            <input
              value={props.area}
              onChange={(event) => props.onArea(event.target.value)}
              className={inputClass}
            />
          </Field>
          <Field label={t.currency}>
            <select
              value={props.currency}
              onChange={(event) => props.onCurrency(event.target.value === 'USD' ? 'USD' : 'SYP')}
              className={inputClass}
            >
              <option value="SYP">{t.syp}</option>
              <option value="USD">{t.usd}</option>
            </select>
          </Field>
          {mode === 'manager_create' && drivers.length > 0 ? (
            <Field label={t.driver}>
              <select
                value={props.driverId}
                onChange={(event) => props.onDriver(event.target.value)}
                className={inputClass}
              >
                <option value="">{t.noDriver}</option>
                {drivers.map((driver) => (
                  <option key={driver.id} value={driver.id}>
                    {driver.fullName}
                  </option>
                ))}
              </select>
            </Field>
          ) : null}
          <Field label={t.note}>
            <textarea
              rows={2}
              value={props.note}
              onChange={(event) => props.onNote(event.target.value)}
              className={`${inputClass} py-2`}
            />
          </Field>
        </div>
      </details>
      <Button
        type="submit"
        fullWidth
        size="lg"
        disabled={saving || props.name.trim() === ''}
        className="mb-1"
      >
        {saving ? t.saving : mode === 'driver_request' ? t.submitRequest : t.submitShop}
      </Button>
    </form>
  );
}
