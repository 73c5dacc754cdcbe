// The one map of the client: the offline base map with the overlays of shops, drivers and routes,
// the user's position, the camera rules, the centre pin used to pick a place, and the on-map
// buttons. Driven by props; the map library's object stays inside.
import 'maplibre-gl/dist/maplibre-gl.css';
import { Layers, LocateFixed, Minus, Plus, RefreshCw, Store, X } from 'lucide-react';
import {
  LngLatBounds,
  Map as MapLibreMap,
  Marker,
  type GeoJSONSource,
  type MapMouseEvent,
} from 'maplibre-gl';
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
import {
  isCoarseAccuracy,
  isFixFresh,
  zoomForAccuracy,
  type FixFailure,
  type LocationFeed,
} from '../../core/location';
import { defaultMapCentre, isValidCoordinate, type LatLng } from '../../core/rules/coordinates';
import { ensureOfflineMapRuntimeReady } from '../runtime/offlinePmtiles';
import { buildMapStyle, type MapStyleMode } from '../style/buildMapStyle';
import {
  centerPinInset,
  centerPinPoint,
  DEFAULT_ZOOM,
  MAX_ZOOM,
  MIN_ZOOM,
  SHOPS_MAX_ZOOM,
  SHOPS_PADDING,
  shopFrame,
  startCamera,
  zoomForFix,
  type CameraState,
} from './camera';
import { createGhostMarkerElement, createUserMarkerElement } from './markers';
import { mapText } from './mapTexts';
import {
  CLUSTER_MAX_ZOOM,
  CLUSTER_RADIUS,
  OVERLAY_SOURCES,
  overlayLayers,
  SHOP_LAYERS,
  shopLayers,
  type OverlaySourceId,
} from './overlayLayers';
import {
  accuracyCircle,
  driverFeatures,
  ghostLine,
  lineFeatures,
  shopFeatures,
  shouldCluster,
  type MapDriver,
  type MapShop,
  type RoutePoint,
} from './overlays';
import { clusterZoom, TAP_BOX_PX, TAP_LAYERS, tapTarget } from './tapTarget';

export interface MapUserLocation extends LatLng {
  headingDeg?: number | null;
  accuracyM?: number | null;
}

export interface MapFocusTarget extends LatLng {
  zoom?: number;
  seq: number;
  gpsAccuracyM?: number | null;
}

export interface MapViewProps {
  theme: string;
  styleMode: MapStyleMode;
  /** When given, a button switches between the basic and the detailed map. */
  onToggleStyleMode?: () => void;
  shops?: readonly MapShop[];
  drivers?: readonly MapDriver[];
  selectedShopId?: string | null;
  onSelectShop?: (id: string) => void;
  onSelectDriver?: (id: string) => void;
  /** Drawn instead of the page's position when valid. */
  userLocation?: MapUserLocation | null;
  /** The page's position and its fix requests. */
  location: LocationFeed;
  activeLegGeometry?: readonly RoutePoint[];
  remainingRouteGeometry?: readonly RoutePoint[];
  breadcrumbTrail?: readonly RoutePoint[];
  placementMode?: boolean;
  onMapClickLocation?: (lat: number, lng: number) => void;
  centerPinMode?: boolean;
  centerPinBottomInsetPx?: number;
  onCenterPinChange?: (lat: number, lng: number, moving: boolean, gpsAccuracyM: number | null) => void;
  centerPinHint?: string;
  initialCenter?: (LatLng & { zoom?: number; gpsAccuracyM?: number | null }) | null;
  ghostOrigin?: (LatLng & { label?: string }) | null;
  draggableShopId?: string | null;
  onDragShopEnd?: (id: string, lat: number, lng: number) => void;
  focusTarget?: MapFocusTarget | null;
  followUserTriggerSeq?: number;
  stopFollowTriggerSeq?: number;
  showLocateControl?: boolean;
  interactive?: boolean;
  controlsBottomOffsetPx?: number;
  /** The offline runtime to await before the map is made; the page's own by default. */
  ensureRuntime?: () => Promise<void>;
  /** Hands out the map library's object, and null when it is gone. */
  onMapCreated?: (map: MapLibreMap | null) => void;
}

type Phase = 'preparing' | 'ready' | 'error';
interface Failure {
  text: string;
  detail?: string;
}
interface LocateNotice {
  text: string;
  id: number;
}

const NOTICE_MS = 8000;
const PIN_REPORT_MS = 80;
const FOLLOW_MS = 420;
const FOCUS_MS = 420;
const LOCATE_FRESH_MS = 440;
const LOCATE_FIX_MS = 480;
const LOCATE_TIMEOUT_MS = 9000;
const LOCATE_MAX_ZOOM = 17.5;
const FOCUS_MIN_ZOOM = 15.5;
const PIN_TAP_MS = 260;
const CLUSTER_MS = 340;
const SHOW_ALL_MS = 400;
const ZOOM_BUTTON_MS = 220;
/** Errors that leave the map unusable even after the style has loaded. */
const FATAL_ERROR = /webgl|context|worker|pmtiles|style/i;

const FAILURE_TEXT: Record<FixFailure, string> = {
  denied: mapText.denied,
  unavailable: mapText.unavailable,
  timeout: mapText.timeout,
};

const toLngLat = (point: LatLng): [number, number] => [point.lng, point.lat];

function validUser(location: MapUserLocation | null | undefined): MapUserLocation | null {
  return location && isValidCoordinate(location.lat, location.lng) ? location : null;
}

export function MapView(props: MapViewProps) {
  const {
    theme,
    styleMode,
    onToggleStyleMode,
    shops = NO_SHOPS,
    location,
    centerPinMode = false,
    centerPinHint,
    showLocateControl = true,
    interactive = true,
    controlsBottomOffsetPx = 96,
  } = props;
  const snapshot = useSyncExternalStore(location.store.subscribe, location.store.getSnapshot);
  const user = useMemo<MapUserLocation | null>(() => {
    const given = validUser(props.userLocation);
    if (given) return given;
    if (!snapshot.hasCoordinates || snapshot.lat === null || snapshot.lng === null) return null;
    return validUser({
      lat: snapshot.lat,
      lng: snapshot.lng,
      accuracyM: snapshot.accuracyM,
      headingDeg: snapshot.headingDeg ?? null,
    });
  }, [props.userLocation, snapshot]);

  const rootRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const mapRef = useRef<MapLibreMap | null>(null);
  const cameraRef = useRef<CameraState | null>(null);
  const clusteredRef = useRef(false);
  const followingRef = useRef(false);
  const gpsAccuracyRef = useRef<number | null>(null);
  const lastReportRef = useRef(0);
  const pinRef = useRef<LatLng | null>(null);
  const styleKeyRef = useRef('');
  /** Where a focus flight must end: the library's flight can stop a pixel short at street zoom. */
  const landingRef = useRef<LatLng | null>(null);
  const resizingRef = useRef(false);
  const markersRef = useRef<{
    user?: Marker;
    setHeading?: (deg: number | null) => void;
    ghost?: Marker;
    drag?: Marker;
  }>({});

  const [phase, setPhase] = useState<Phase>('preparing');
  const [failure, setFailure] = useState<Failure | null>(null);
  const [contextNotice, setContextNotice] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const [pinLifted, setPinLifted] = useState(false);
  const [notice, setNotice] = useState<LocateNotice | null>(null);

  const latest = useRef({ ...props, shops, user, centerPinMode, interactive });
  useLayoutEffect(() => {
    latest.current = { ...props, shops, user, centerPinMode, interactive };
  });

  const insetOf = useCallback(
    (height: number) => centerPinInset(latest.current.centerPinBottomInsetPx, height),
    [],
  );

  const reportPin = useCallback(
    (map: MapLibreMap, moving: boolean) => {
      const current = latest.current;
      if (!current.centerPinMode) return;
      const canvas = map.getContainer();
      const inset = insetOf(canvas.clientHeight);
      // With the inset as the camera's padding, the pin is the camera's own centre, to the last
      // fraction of a pixel; otherwise it is the point under the pin.
      const point = centerPinPoint(canvas.clientWidth, canvas.clientHeight, inset);
      const { lat, lng } =
        map.getPadding().bottom === inset ? map.getCenter() : map.unproject([point.x, point.y]);
      pinRef.current = { lat, lng };
      lastReportRef.current = performance.now();
      setSourceData(map, 'zv-ghost-move', ghostLine(current.ghostOrigin, pinRef.current));
      current.onCenterPinChange?.(lat, lng, moving, gpsAccuracyRef.current);
    },
    [insetOf],
  );

  /** Adds whatever overlay source or layer the style lacks, from the latest props. */
  const installOverlays = useCallback((map: MapLibreMap) => {
    const current = latest.current;
    const data = overlayData(current, pinRef.current);
    const clustered = shouldCluster(data['zv-shops'].features.length);
    for (const id of OVERLAY_SOURCES) {
      if (map.getSource(id)) setSourceData(map, id, data[id]);
      else map.addSource(id, sourceSpec(id, data[id], clustered));
    }
    if (!map.getSource('zv-shops')) return;
    clusteredRef.current = clustered;
    for (const layer of overlayLayers(current.theme)) {
      if (!map.getLayer(layer.id)) map.addLayer(layer);
    }
  }, []);

  const updateOverlays = useCallback((map: MapLibreMap) => {
    if (!map.getSource('zv-shops')) return;
    const current = latest.current;
    const data = overlayData(current, pinRef.current);
    const clustered = shouldCluster(data['zv-shops'].features.length);
    if (clustered !== clusteredRef.current) {
      // Clustering is fixed when a source is made, so the shop source and its layers are rebuilt.
      for (const id of SHOP_LAYERS) if (map.getLayer(id)) map.removeLayer(id);
      map.removeSource('zv-shops');
      map.addSource('zv-shops', sourceSpec('zv-shops', data['zv-shops'], clustered));
      const before = map.getLayer('zv-driver-circles') ? 'zv-driver-circles' : undefined;
      for (const layer of shopLayers(current.theme)) map.addLayer(layer, before);
      clusteredRef.current = clustered;
    }
    for (const id of OVERLAY_SOURCES) setSourceData(map, id, data[id]);
  }, []);

  // The map itself: made again after "إعادة تحميل الخريطة", looking where the last one looked.
  useEffect(() => {
    const box = boxRef.current;
    if (!box) return undefined;
    let disposed = false;
    let map: MapLibreMap | null = null;
    let styleLoaded = false;
    setPhase('preparing');
    setFailure(null);
    setContextNotice(null);
    const markers = markersRef.current;

    const fail = (text: string, detail?: string) => {
      setFailure(detail ? { text, detail } : { text });
      setPhase('error');
    };

    (latest.current.ensureRuntime ?? ensureOfflineMapRuntimeReady)()
      .then(() => {
        if (disposed) return;
        const current = latest.current;
        const previous = cameraRef.current;
        const start = startCamera(
          { previous, initialCenter: current.initialCenter, user: current.user },
          current.centerPinMode,
        );
        if (!previous) gpsAccuracyRef.current = current.initialCenter?.gpsAccuracyM ?? null;
        styleKeyRef.current = `${current.styleMode}|${current.theme}`;
        const created = new MapLibreMap({
          container: box,
          style: buildMapStyle(current.styleMode, current.theme, window.location.origin),
          center: toLngLat(start.center),
          zoom: start.zoom,
          bearing: start.bearing ?? 0,
          pitch: start.pitch ?? 0,
          minZoom: MIN_ZOOM,
          maxZoom: MAX_ZOOM,
          attributionControl: false,
          interactive: current.interactive,
          trackResize: false,
        });
        map = created;
        mapRef.current = created;
        // Whether every visible tile is drawn, for whoever waits on the map (tests, benchmarks).
        const markIdle = (idle: boolean) => {
          if (rootRef.current) rootRef.current.dataset.mapIdle = String(idle);
        };
        created.on('idle', () => markIdle(true));
        created.on('dataloading', () => markIdle(false));
        created.on('movestart', () => markIdle(false));

        created.on('style.load', () => {
          styleLoaded = true;
          installOverlays(created);
          setPhase('ready');
          reportPin(created, false);
        });
        created.on('error', (event: { error?: { message?: string } }) => {
          const message = event.error?.message ?? '';
          if (!styleLoaded || FATAL_ERROR.test(message)) fail(mapText.loadFailedRetry);
        });
        created.on('webglcontextlost', () => setContextNotice(mapText.contextLost));
        created.on('webglcontextrestored', () => {
          try {
            if (created.isStyleLoaded()) installOverlays(created);
            else
              created.setStyle(
                buildMapStyle(latest.current.styleMode, latest.current.theme, window.location.origin),
                { diff: false },
              );
            setContextNotice(null);
          } catch {
            setContextNotice(mapText.restoreFailed);
          }
        });
        created.on('movestart', (event: { originalEvent?: unknown }) => {
          if (resizingRef.current) return;
          if (event.originalEvent) {
            // The user took the camera: the fix no longer describes where the pin is.
            gpsAccuracyRef.current = null;
            followingRef.current = false;
            landingRef.current = null;
          }
          if (latest.current.centerPinMode) {
            setPinLifted(true);
            reportPin(created, true);
          }
        });
        created.on('move', () => {
          if (resizingRef.current || !latest.current.centerPinMode) return;
          if (performance.now() - lastReportRef.current >= PIN_REPORT_MS) {
            reportPin(created, true);
          }
        });
        created.on('moveend', () => {
          if (resizingRef.current) return;
          const landing = landingRef.current;
          landingRef.current = null;
          if (landing) {
            const { lat, lng } = created.getCenter();
            if (lat !== landing.lat || lng !== landing.lng) {
              created.jumpTo({ center: toLngLat(landing) });
              return;
            }
          }
          cameraRef.current = cameraOf(created);
          if (latest.current.centerPinMode) {
            setPinLifted(false);
            reportPin(created, false);
          }
        });
        created.on('click', (event: MapMouseEvent) => onTap(created, event, latest.current));
        created.on('mousemove', (event: MapMouseEvent) => {
          const { placementMode, centerPinMode: pinMode } = latest.current;
          const canvas = created.getCanvas();
          if (placementMode) canvas.style.cursor = 'crosshair';
          else if (pinMode || !created.getLayer('zv-shop-circles')) canvas.style.cursor = '';
          else {
            const over =
              created.queryRenderedFeatures(event.point, { layers: ['zv-shop-circles'] }).length > 0;
            canvas.style.cursor = over ? 'pointer' : '';
          }
        });

        if (start.frameShops) frameShops(created, latest.current.shops, 0);
        else if (current.centerPinMode) {
          const inset = insetOf(box.clientHeight);
          if (inset > 0)
            created.jumpTo({
              center: toLngLat(start.center),
              padding: { top: 0, left: 0, right: 0, bottom: inset },
            });
        }
        current.onMapCreated?.(created);
      })
      .catch((error: unknown) => {
        if (disposed) return;
        fail(mapText.loadFailed, error instanceof Error && error.message ? error.message : undefined);
      });

    return () => {
      disposed = true;
      if (map) {
        cameraRef.current = cameraOf(map);
        markers.user?.remove();
        markers.ghost?.remove();
        markers.drag?.remove();
        markersRef.current = {};
        map.remove();
        latest.current.onMapCreated?.(null);
      }
      mapRef.current = null;
    };
    // Only a reload makes a new map; every other change is applied to the one there is.
  }, [attempt, installOverlays, reportPin, insetOf]);

  // A change of mode or theme replaces the whole style; the overlays come back on its load.
  useEffect(() => {
    const map = mapRef.current;
    const key = `${styleMode}|${theme}`;
    if (!map || styleKeyRef.current === key) return;
    styleKeyRef.current = key;
    map.setStyle(buildMapStyle(styleMode, theme, window.location.origin), { diff: false });
  }, [styleMode, theme, phase]);

  const { drivers, selectedShopId, activeLegGeometry, remainingRouteGeometry, breadcrumbTrail, ghostOrigin } =
    props;
  useEffect(() => {
    const map = mapRef.current;
    if (map && phase === 'ready') updateOverlays(map);
  }, [
    phase,
    updateOverlays,
    shops,
    drivers,
    selectedShopId,
    user,
    activeLegGeometry,
    remainingRouteGeometry,
    breadcrumbTrail,
    ghostOrigin,
  ]);

  // The HTML markers follow the same inputs.
  const { draggableShopId } = props;
  useEffect(() => {
    const map = mapRef.current;
    if (!map || phase !== 'ready') return;
    const markers = markersRef.current;
    if (user) {
      if (!markers.user) {
        const drawing = createUserMarkerElement();
        markers.user = new Marker({
          element: drawing.element,
          rotationAlignment: 'map',
          pitchAlignment: 'map',
        })
          .setLngLat(toLngLat(user))
          .addTo(map);
        markers.setHeading = drawing.setHeading;
      }
      const heading =
        typeof user.headingDeg === 'number' && Number.isFinite(user.headingDeg) ? user.headingDeg : null;
      markers.user.setLngLat(toLngLat(user)).setRotation(heading ?? 0);
      markers.setHeading?.(heading);
    } else if (markers.user) {
      markers.user.remove();
      delete markers.user;
    }

    if (ghostOrigin && isValidCoordinate(ghostOrigin.lat, ghostOrigin.lng)) {
      markers.ghost ??= new Marker({ element: createGhostMarkerElement(ghostOrigin.label) })
        .setLngLat(toLngLat(ghostOrigin))
        .addTo(map);
      markers.ghost.setLngLat(toLngLat(ghostOrigin));
    } else if (markers.ghost) {
      markers.ghost.remove();
      delete markers.ghost;
    }

    const dragged = draggableShopId ? shops.find((shop) => shop.id === draggableShopId) : undefined;
    if (dragged && isValidCoordinate(dragged.lat, dragged.lng)) {
      if (!markers.drag) {
        const marker = new Marker({ color: '#F5B800', draggable: true })
          .setLngLat(toLngLat(dragged))
          .addTo(map);
        marker.on('drag', () => {
          const { lat, lng } = marker.getLngLat();
          pinRef.current = { lat, lng };
          setSourceData(map, 'zv-ghost-move', ghostLine(latest.current.ghostOrigin, pinRef.current));
        });
        marker.on('dragend', () => {
          const { lat, lng } = marker.getLngLat();
          const id = latest.current.draggableShopId;
          if (id) latest.current.onDragShopEnd?.(id, lat, lng);
        });
        markers.drag = marker;
      } else if (
        !markers.drag.isDraggable() ||
        !markers.drag.getElement().classList.contains('maplibregl-marker-dragging')
      ) {
        markers.drag.setLngLat(toLngLat(dragged));
      }
    } else if (markers.drag) {
      markers.drag.remove();
      delete markers.drag;
    }
  }, [phase, user, ghostOrigin, draggableShopId, shops]);

  // Gestures follow the interactive flag.
  useEffect(() => {
    const map = mapRef.current;
    if (!map || phase !== 'ready') return;
    const handlers = [
      map.dragPan,
      map.scrollZoom,
      map.touchZoomRotate,
      map.doubleClickZoom,
      map.keyboard,
      map.boxZoom,
      map.dragRotate,
    ];
    for (const handler of handlers) {
      if (interactive) handler.enable();
      else handler.disable();
    }
  }, [interactive, phase]);

  // Resizes, from the shell's tab switch or the window, are applied on the next frame.
  useEffect(() => {
    const root = rootRef.current;
    if (!root) return undefined;
    let frame = 0;
    const apply = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        setSize({ width: root.clientWidth, height: root.clientHeight });
        const map = mapRef.current;
        if (!map) return;
        // A resize announces itself as a move; the pin has not been lifted by it.
        resizingRef.current = true;
        try {
          map.resize();
        } finally {
          resizingRef.current = false;
        }
        reportPin(map, false);
      });
    };
    apply();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(apply);
    observer?.observe(root);
    window.addEventListener('resize', apply);
    return () => {
      cancelAnimationFrame(frame);
      observer?.disconnect();
      window.removeEventListener('resize', apply);
    };
  }, [reportPin]);

  // A new focus target flies there; one set before the map exists waits for it.
  const seenFocusRef = useRef(props.focusTarget?.seq);
  const pendingFocusRef = useRef<MapFocusTarget | null>(null);
  const { focusTarget } = props;
  useEffect(() => {
    if (focusTarget && focusTarget.seq !== seenFocusRef.current) {
      seenFocusRef.current = focusTarget.seq;
      pendingFocusRef.current = focusTarget;
    }
    const map = mapRef.current;
    const target = pendingFocusRef.current;
    if (!map || phase !== 'ready' || !target) return;
    pendingFocusRef.current = null;
    if (!isValidCoordinate(target.lat, target.lng)) return;
    gpsAccuracyRef.current = target.gpsAccuracyM ?? null;
    const inset = insetOf(map.getContainer().clientHeight);
    // A flight under way ends (moveend) inside flyTo; only this one's end is to be landed.
    landingRef.current = null;
    map.flyTo({
      center: toLngLat(target),
      zoom: target.zoom ?? Math.max(FOCUS_MIN_ZOOM, map.getZoom()),
      padding: { top: 0, left: 0, right: 0, bottom: inset },
      duration: FOCUS_MS,
    });
    landingRef.current = { lat: target.lat, lng: target.lng };
  }, [focusTarget, phase, insetOf]);

  const followUser = useCallback((map: MapLibreMap) => {
    const current = latest.current.user;
    if (!current || isCoarseAccuracy(current.accuracyM)) return;
    followingRef.current = !latest.current.centerPinMode;
    gpsAccuracyRef.current = current.accuracyM ?? null;
    map.flyTo({
      center: toLngLat(current),
      zoom: zoomForFix(current.accuracyM, map.getZoom(), 16.5, 15.5),
      duration: FOLLOW_MS,
    });
  }, []);

  const seenFollowRef = useRef(props.followUserTriggerSeq);
  const { followUserTriggerSeq, stopFollowTriggerSeq } = props;
  useEffect(() => {
    if (followUserTriggerSeq === seenFollowRef.current) return;
    seenFollowRef.current = followUserTriggerSeq;
    const map = mapRef.current;
    if (map) followUser(map);
  }, [followUserTriggerSeq, followUser]);

  const seenStopRef = useRef(props.stopFollowTriggerSeq);
  useEffect(() => {
    if (stopFollowTriggerSeq === seenStopRef.current) return;
    seenStopRef.current = stopFollowTriggerSeq;
    followingRef.current = false;
  }, [stopFollowTriggerSeq]);

  // While following, each new position moves the map.
  useEffect(() => {
    const map = mapRef.current;
    if (!map || !user || !followingRef.current || latest.current.centerPinMode) return;
    map.easeTo({ center: toLngLat(user), duration: FOLLOW_MS });
  }, [user]);

  useEffect(() => {
    if (!notice) return undefined;
    const timer = setTimeout(() => setNotice((open) => (open?.id === notice.id ? null : open)), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  const locate = useCallback(async () => {
    const map = mapRef.current;
    if (!map) return;
    setNotice(null);
    const current = latest.current;
    const shown = current.user;
    if (shown && isFixFresh(current.location.store.getSnapshot()) && !isCoarseAccuracy(shown.accuracyM)) {
      gpsAccuracyRef.current = shown.accuracyM ?? null;
      followingRef.current = !current.centerPinMode;
      map.flyTo({
        center: toLngLat(shown),
        zoom: zoomForFix(shown.accuracyM, map.getZoom(), 16.8, 15.5, LOCATE_MAX_ZOOM),
        duration: LOCATE_FRESH_MS,
      });
      return;
    }
    const answer = await current.location.requestFix(LOCATE_TIMEOUT_MS);
    const id = Date.now();
    if (!answer.ok) return setNotice({ text: FAILURE_TEXT[answer.reason], id });
    const fix = answer.snapshot;
    if (fix.lat === null || fix.lng === null) return setNotice({ text: mapText.unavailable, id });
    if (isCoarseAccuracy(fix.accuracyM)) return setNotice({ text: mapText.coarseFix, id });
    gpsAccuracyRef.current = fix.accuracyM;
    mapRef.current?.flyTo({
      center: [fix.lng, fix.lat],
      zoom: zoomForAccuracy(fix.accuracyM ?? undefined, 16.8, 15.5) ?? 15.5,
      duration: LOCATE_FIX_MS,
    });
  }, []);

  const showAllShops = useCallback(() => {
    const map = mapRef.current;
    if (!map) return;
    followingRef.current = false;
    frameShops(map, latest.current.shops, SHOW_ALL_MS);
  }, []);

  const zoomBy = (step: 1 | -1) => {
    const map = mapRef.current;
    if (step > 0) map?.zoomIn({ duration: ZOOM_BUTTON_MS });
    else map?.zoomOut({ duration: ZOOM_BUTTON_MS });
  };

  const hasPlacedShop = shops.some((shop) => isValidCoordinate(shop.lat, shop.lng));
  const inset = centerPinInset(props.centerPinBottomInsetPx, size.height);
  const pinTop = size.height > 0 ? centerPinPoint(size.width, size.height, inset).y : null;
  const showHint = Boolean(centerPinHint) && !pinLifted;

  return (
    <div
      ref={rootRef}
      className="zv-map relative h-full min-h-48 w-full overflow-hidden bg-bg-subtle"
      data-map-state={phase}
      dir="rtl"
    >
      {/* The library makes this box position: relative, so it is sized, not inset. */}
      <div ref={boxRef} className="h-full w-full" dir="ltr" />

      {centerPinMode && pinTop !== null ? (
        // The pin's tip is the point reported; drawn left to right so it sits on the centre line.
        <div
          className="pointer-events-none absolute inset-x-0 z-10 flex h-0 justify-center"
          style={{ top: pinTop }}
          dir="ltr"
          data-testid="map-center-pin"
        >
          <div className="relative h-0 w-0">
            {showHint ? (
              <p
                dir="rtl"
                className="absolute bottom-14 left-0 w-max max-w-[70vw] -translate-x-1/2 rounded-xl bg-obsidian/90 px-3 py-1.5 text-center text-xs font-bold text-white shadow-lg"
              >
                {centerPinHint}
              </p>
            ) : null}
            <span
              className={`absolute top-0 left-0 h-1.5 w-3 -translate-x-1/2 -translate-y-1/2 rounded-full bg-slate-900/35 transition-opacity ${pinLifted ? 'opacity-100' : 'opacity-0'}`}
            />
            <svg
              width="34"
              height="46"
              viewBox="0 0 34 46"
              aria-hidden="true"
              className="absolute transition-transform duration-150"
              style={{ left: -17, top: -45, transform: `translateY(${pinLifted ? -10 : 0}px)` }}
            >
              <path
                d="M17 45C17 45 2 27.5 2 16.5a15 15 0 0 1 30 0C32 27.5 17 45 17 45Z"
                fill="#0D7C66"
                stroke="#FFFFFF"
                strokeWidth="2.5"
              />
              <circle cx="17" cy="16.5" r="5.5" fill="#F5B800" />
            </svg>
          </div>
        </div>
      ) : null}

      {phase === 'ready' && interactive ? (
        <div className="absolute left-3 z-20 flex flex-col gap-2" style={{ bottom: controlsBottomOffsetPx }}>
          {onToggleStyleMode ? (
            <MapButton
              label={styleMode === 'basic' ? mapText.toDetailed : mapText.toBasic}
              onClick={onToggleStyleMode}
            >
              <Layers className="h-5 w-5" aria-hidden="true" />
            </MapButton>
          ) : null}
          {!centerPinMode && hasPlacedShop ? (
            <MapButton label={mapText.showAllShops} onClick={showAllShops}>
              <Store className="h-5 w-5" aria-hidden="true" />
            </MapButton>
          ) : null}
          <div className="hidden flex-col gap-2 md:flex">
            <MapButton label={mapText.zoomIn} onClick={() => zoomBy(1)}>
              <Plus className="h-5 w-5" aria-hidden="true" />
            </MapButton>
            <MapButton label={mapText.zoomOut} onClick={() => zoomBy(-1)}>
              <Minus className="h-5 w-5" aria-hidden="true" />
            </MapButton>
          </div>
          {showLocateControl ? (
            <MapButton label={mapText.locate} onClick={() => void locate()} accent>
              <LocateFixed className="h-5 w-5" aria-hidden="true" />
            </MapButton>
          ) : null}
        </div>
      ) : null}

      <span
        className="pointer-events-none absolute right-1.5 bottom-1 z-10 rounded bg-bg-surface/80 px-1.5 text-[10px] text-ink-muted"
        dir="ltr"
      >
        {mapText.attribution}
      </span>

      {notice ? (
        <div
          role="alert"
          className="absolute inset-x-3 top-3 z-30 flex items-start gap-2 rounded-2xl border border-border-hairline bg-bg-elevated p-3 text-sm shadow-xl"
        >
          <p className="min-w-0 flex-1 font-bold text-ink-primary">{notice.text}</p>
          <button
            type="button"
            onClick={() => void locate()}
            className="inline-flex min-h-11 shrink-0 items-center rounded-xl bg-brand px-3 text-xs font-bold text-brand-on"
          >
            {mapText.retry}
          </button>
          <button
            type="button"
            aria-label={mapText.close}
            onClick={() => setNotice(null)}
            className="inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-xl text-ink-secondary hover:bg-bg-subtle"
          >
            <X className="h-4 w-4" aria-hidden="true" />
          </button>
        </div>
      ) : null}

      {phase === 'preparing' ? (
        <div className="absolute inset-0 z-30 flex items-center justify-center bg-bg-subtle/85" role="status">
          <p className="rounded-2xl bg-bg-surface px-4 py-3 text-sm font-bold text-ink-secondary shadow">
            {mapText.preparing}
          </p>
        </div>
      ) : null}

      {phase === 'error' && failure ? (
        <div
          className="absolute inset-0 z-30 flex items-center justify-center bg-bg-subtle/95 p-6"
          role="alert"
        >
          <div className="flex max-w-sm flex-col items-center gap-3 text-center">
            <p className="text-sm font-extrabold text-ink-primary">{failure.text}</p>
            {failure.detail ? (
              <p className="text-xs text-ink-muted" dir="ltr">
                {failure.detail}
              </p>
            ) : null}
            <button
              type="button"
              onClick={() => setAttempt((count) => count + 1)}
              className="inline-flex min-h-12 items-center gap-2 rounded-2xl bg-brand px-4 text-sm font-bold text-brand-on"
            >
              <RefreshCw className="h-4 w-4" aria-hidden="true" />
              {mapText.reload}
            </button>
          </div>
        </div>
      ) : null}

      {contextNotice && phase === 'ready' ? (
        <button
          type="button"
          onClick={() => setAttempt((count) => count + 1)}
          className="absolute inset-x-3 top-3 z-30 min-h-12 rounded-2xl bg-warn-fill px-4 py-2 text-sm font-bold text-on-warn shadow-xl"
        >
          {contextNotice}
        </button>
      ) : null}
    </div>
  );
}

const NO_SHOPS: readonly MapShop[] = [];

type TapInputs = Pick<
  MapViewProps,
  'centerPinMode' | 'placementMode' | 'onMapClickLocation' | 'onSelectDriver' | 'onSelectShop'
>;

/** Outside centre-pin mode a tap places, or selects what lies under the finger. */
function onTap(map: MapLibreMap, event: MapMouseEvent, current: TapInputs) {
  if (current.centerPinMode) {
    map.flyTo({ center: event.lngLat, duration: PIN_TAP_MS });
    return;
  }
  if (current.placementMode) {
    if (isValidCoordinate(event.lngLat.lat, event.lngLat.lng))
      current.onMapClickLocation?.(event.lngLat.lat, event.lngLat.lng);
    return;
  }
  const half = TAP_BOX_PX / 2;
  const layers = TAP_LAYERS.filter((id) => map.getLayer(id));
  if (layers.length === 0) return;
  const features = map.queryRenderedFeatures(
    [
      [event.point.x - half, event.point.y - half],
      [event.point.x + half, event.point.y + half],
    ],
    { layers },
  );
  const target = tapTarget(features);
  if (target?.kind === 'driver') current.onSelectDriver?.(target.id);
  else if (target?.kind === 'shop') current.onSelectShop?.(target.id);
  else if (target?.kind === 'cluster') {
    map.flyTo({ center: [target.lng, target.lat], zoom: clusterZoom(map.getZoom()), duration: CLUSTER_MS });
  }
}

function MapButton({
  label,
  onClick,
  children,
  accent = false,
}: {
  label: string;
  onClick: () => void;
  children: ReactNode;
  accent?: boolean;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={`inline-flex h-12 w-12 items-center justify-center rounded-2xl border shadow-lg transition active:scale-95 ${
        accent
          ? 'border-brand bg-brand text-brand-on'
          : 'border-border-hairline bg-bg-surface text-ink-primary'
      }`}
    >
      {children}
    </button>
  );
}

function cameraOf(map: MapLibreMap): CameraState {
  const { lat, lng } = map.getCenter();
  return { center: { lat, lng }, zoom: map.getZoom(), bearing: map.getBearing(), pitch: map.getPitch() };
}

function frameShops(map: MapLibreMap, shops: readonly MapShop[], duration: number) {
  const frame = shopFrame(shops);
  if (frame.kind === 'bounds') {
    const bounds = new LngLatBounds([frame.west, frame.south], [frame.east, frame.north]);
    map.fitBounds(bounds, {
      padding: SHOPS_PADDING,
      maxZoom: SHOPS_MAX_ZOOM,
      duration,
      animate: duration > 0,
    });
  } else if (frame.kind === 'point') {
    if (duration > 0)
      map.flyTo({ center: toLngLat(frame.center), zoom: duration > 0 ? 15 : SHOPS_MAX_ZOOM, duration });
    else map.jumpTo({ center: toLngLat(frame.center), zoom: SHOPS_MAX_ZOOM });
  } else if (duration > 0) {
    map.flyTo({ center: toLngLat(defaultMapCentre), zoom: DEFAULT_ZOOM, duration });
  }
}

type OverlayInputs = Pick<
  MapViewProps,
  | 'drivers'
  | 'selectedShopId'
  | 'activeLegGeometry'
  | 'remainingRouteGeometry'
  | 'breadcrumbTrail'
  | 'ghostOrigin'
> & { shops: readonly MapShop[]; user: MapUserLocation | null };

function overlayData(
  inputs: OverlayInputs,
  pin: LatLng | null,
): Record<OverlaySourceId, GeoJSON.FeatureCollection> {
  return {
    'zv-user-accuracy': accuracyCircle(inputs.user),
    'zv-remaining-route': lineFeatures(inputs.remainingRouteGeometry),
    'zv-active-leg': lineFeatures(inputs.activeLegGeometry),
    'zv-breadcrumbs': lineFeatures(inputs.breadcrumbTrail),
    'zv-ghost-move': ghostLine(inputs.ghostOrigin, pin),
    'zv-shops': shopFeatures(inputs.shops, inputs.selectedShopId),
    'zv-drivers': driverFeatures(inputs.drivers ?? []),
  };
}

function sourceSpec(id: OverlaySourceId, data: GeoJSON.FeatureCollection, clustered: boolean) {
  return id === 'zv-shops' && clustered
    ? {
        type: 'geojson' as const,
        data,
        cluster: true,
        clusterMaxZoom: CLUSTER_MAX_ZOOM,
        clusterRadius: CLUSTER_RADIUS,
      }
    : { type: 'geojson' as const, data };
}

function setSourceData(map: MapLibreMap, id: OverlaySourceId, data: GeoJSON.FeatureCollection) {
  // The data lands in the worker later; the next render shows it.
  void map.getSource<GeoJSONSource>(id)?.setData(data);
}
