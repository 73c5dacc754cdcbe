// The map tab: the day's customers on the offline map, numbered in their visiting order. A tap on
// a shop shows it with its invoice button. (Navigation along the route comes with the daily route.)
import { FileText, X } from 'lucide-react';
import { useMemo, useState } from 'react';
import { weekdayIndex } from '../../../core/store';
import { companyCustomers, companyRoutePlanStops } from '../../../core/store/queries';
import { isValidCoordinate } from '../../../core/rules/coordinates';
import { useQuery } from '../../../app/query/useQuery';
import { useApp } from '../../../app/session/AppContext';
import { pageLocationFeed } from '../../../app/location';
import { SyncStatusIndicator } from '../../../app/sync/SyncStatusIndicator';
import { Button } from '../../../ui';
import { LazyMapView, type MapShop } from '../../../map/LazyMapView';
import { dayCustomers } from '../today/dayCustomers';

export const ROUTE_MAP_TEXT = {
  noPosition: 'لا توجد محلات بمواقع محددة في جولة اليوم',
  invoice: 'فاتورة',
  close: 'إغلاق',
  fallbackArea: 'السويداء',
} as const;

export function RouteMapTab({ onStartInvoice }: { onStartInvoice: (customerId: string) => void }) {
  const { effectiveUser, activeCompany, theme, mapStyleMode, setMapStyleMode } = useApp();
  const driverId = effectiveUser?.id ?? '';
  const companyId = activeCompany?.id ?? '';
  const all = useQuery(companyCustomers, companyId);
  const stops = useQuery(companyRoutePlanStops, companyId);
  const weekday = weekdayIndex(new Date());
  const customers = useMemo(
    () => (all && stops ? dayCustomers(all, stops, driverId, weekday) : []),
    [all, stops, driverId, weekday],
  );
  const shops = useMemo<MapShop[]>(
    () =>
      customers.map((customer, index) => ({
        id: customer.id,
        name: customer.name,
        lat: customer.lat,
        lng: customer.lng,
        status: 'active',
        orderNumber: index + 1,
      })),
    [customers],
  );
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const selected = customers.find((customer) => customer.id === selectedId) ?? null;
  const placed = customers.some((customer) => isValidCoordinate(customer.lat, customer.lng));

  return (
    <div className="relative h-full min-h-0 w-full flex-1">
      <LazyMapView
        theme={theme}
        styleMode={mapStyleMode}
        onToggleStyleMode={() => setMapStyleMode(mapStyleMode === 'basic' ? 'detailed' : 'basic')}
        location={pageLocationFeed}
        shops={shops}
        selectedShopId={selectedId}
        onSelectShop={setSelectedId}
        controlsBottomOffsetPx={selected ? 128 : 24}
      />
      {/* The map tab has no header, so the connection state floats over the map. */}
      <div className="zv-safe-top absolute top-3 left-3 z-20">
        <SyncStatusIndicator compact />
      </div>
      {!placed && customers.length > 0 ? (
        <p className="pointer-events-none absolute inset-x-3 top-16 z-20 rounded-2xl bg-bg-surface/95 p-3 text-center text-xs font-bold text-ink-secondary shadow">
          {ROUTE_MAP_TEXT.noPosition}
        </p>
      ) : null}
      {selected ? (
        <div className="absolute inset-x-3 bottom-3 z-20 flex items-center gap-2 rounded-2xl border border-border-hairline bg-bg-elevated p-3 shadow-xl">
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-extrabold">{selected.name}</p>
            <p className="truncate text-xs text-ink-muted">{selected.area || ROUTE_MAP_TEXT.fallbackArea}</p>
          </div>
          <Button size="sm" onClick={() => onStartInvoice(selected.id)}>
            <FileText className="h-4 w-4" aria-hidden="true" />
            {ROUTE_MAP_TEXT.invoice}
          </Button>
          <Button
            size="sm"
            variant="ghost"
            aria-label={ROUTE_MAP_TEXT.close}
            onClick={() => setSelectedId(null)}
          >
            <X className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
      ) : null}
    </div>
  );
}
