// A stand-in for the map view where WebGL is missing (jsdom): it reports the centre pin where
// the real view would come to rest (the start camera, then each new focus target), and lists the
// shops it was given.
import { useEffect, useLayoutEffect, useRef } from 'react';
import type { MapViewProps } from '../view/MapView';

/** The props the stand-in got last, and a way to move its pin as a finger would. */
export const stubMap = {
  props: null as MapViewProps | null,
  drag(lat: number, lng: number) {
    stubMap.props?.onCenterPinChange?.(lat, lng, true, null);
    stubMap.props?.onCenterPinChange?.(lat, lng, false, null);
  },
};

export function StubMapView(props: MapViewProps) {
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
    stubMap.props = props;
  });
  // The start camera comes to rest without a move; a focus target is flown to.
  const seq = props.focusTarget?.seq;
  useEffect(() => {
    const { focusTarget, initialCenter, onCenterPinChange } = latest.current;
    const target = focusTarget ?? initialCenter;
    if (!target) return;
    const accuracy = target.gpsAccuracyM ?? null;
    if (focusTarget) onCenterPinChange?.(target.lat, target.lng, true, accuracy);
    onCenterPinChange?.(target.lat, target.lng, false, accuracy);
  }, [seq]);
  return (
    <ul data-testid="stub-map" data-interactive={String(props.interactive ?? true)}>
      {(props.shops ?? []).map((shop) => (
        <li key={shop.id}>{shop.name}</li>
      ))}
    </ul>
  );
}
