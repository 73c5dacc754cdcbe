import { AlertTriangle, CheckCircle2, CloudOff, RefreshCw, ServerOff } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { useApp } from '../session/AppContext';
import { NumericText } from '../../ui/NumberTexts';
import { Switch } from '../../ui/Switch';
import {
  INDICATOR_LABEL,
  SYNCED_TEXT,
  UNREACHABLE_TEXT,
  indicatorFace,
  lastReachAge,
  lastSyncAge,
  type IndicatorIcon,
} from './indicatorRules';

const ICONS: Record<Exclude<IndicatorIcon, 'dot'>, typeof CheckCircle2> = {
  spinning: RefreshCw,
  warning: AlertTriangle,
  refresh: RefreshCw,
  check: CheckCircle2,
  offline: CloudOff,
  unreachable: ServerOff,
};

/** Holding the popover's heading this long shows the test switch, for tests and support. */
export const TEST_SWITCH_HOLD_MS = 1_500;

export interface SyncStatusIndicatorProps {
  compact?: boolean;
  calmWhenSynced?: boolean;
}

/** The connection and sync pill of the workspace headers, with its details popover. */
export function SyncStatusIndicator({ compact = false, calmWhenSynced = false }: SyncStatusIndicatorProps) {
  const {
    isOnline,
    simulatedOffline,
    syncState,
    pendingOutboxCount,
    failedOutboxCount,
    lastSyncedAt,
    triggerSyncNow,
    toggleSimulatedOffline,
    serverUnreachable,
    lastReachedAt,
  } = useApp();
  const [open, setOpen] = useState(false);
  // A driver who flips the test switch by mistake stops syncing: it stays out of sight until
  // someone holds the heading, and in sight while it is on.
  const [switchShown, setSwitchShown] = useState(false);
  const holdTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stopHold = () => clearTimeout(holdTimer.current);
  useEffect(() => stopHold, []);
  // The age is read when the popover opens; it does not tick while open.
  const [openedAt, setOpenedAt] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const popoverId = useId();
  const face = indicatorFace(
    isOnline,
    syncState,
    pendingOutboxCount,
    failedOutboxCount,
    calmWhenSynced,
    serverUnreachable,
  );

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const calm = face.icon === 'dot';
  const Icon = face.icon === 'dot' ? null : ICONS[face.icon];
  const text = compact ? face.compactText : face.text;
  const toneClass =
    !isOnline || face.icon === 'warning' || face.icon === 'unreachable'
      ? 'bg-warn-soft text-warn'
      : 'bg-bg-subtle text-ink-secondary';
  const heading = !isOnline
    ? 'وضع العمل دون إنترنت نشط'
    : serverUnreachable
      ? UNREACHABLE_TEXT
      : 'الاتصال السحابي نشط';

  return (
    <div ref={rootRef} className="relative">
      <button
        type="button"
        className={
          calm
            ? 'flex h-11 w-11 items-center justify-center rounded-full'
            : `flex h-11 items-center gap-1.5 rounded-full px-3 text-xs font-bold ${toneClass}`
        }
        aria-label={calm ? `${SYNCED_TEXT} — ${INDICATOR_LABEL}` : INDICATOR_LABEL}
        title={calm ? SYNCED_TEXT : undefined}
        aria-expanded={open}
        aria-controls={popoverId}
        onClick={() => {
          setOpenedAt(Date.now());
          setOpen((value) => !value);
        }}
      >
        {calm ? (
          <span className="h-2.5 w-2.5 rounded-full bg-brand" aria-hidden="true" />
        ) : (
          <>
            {Icon ? (
              <Icon
                className={`h-4 w-4 ${face.icon === 'spinning' ? 'animate-spin' : ''}`}
                aria-hidden="true"
              />
            ) : null}
            <span>{text}</span>
            {face.count === undefined ? null : (
              <span>
                (<NumericText value={face.count} />)
              </span>
            )}
          </>
        )}
      </button>
      {open ? (
        <div
          id={popoverId}
          role="dialog"
          aria-label="تفاصيل المزامنة والاتصال"
          className="fixed inset-x-3 top-16 z-40 rounded-2xl sm:absolute sm:inset-x-auto sm:start-0 sm:top-12 sm:w-72 border border-border-hairline bg-bg-elevated p-4 text-sm shadow-xl"
        >
          <p
            className={`font-extrabold ${isOnline && serverUnreachable ? 'text-warn' : ''}`}
            onPointerDown={() => {
              stopHold();
              holdTimer.current = setTimeout(() => setSwitchShown(true), TEST_SWITCH_HOLD_MS);
            }}
            onPointerUp={stopHold}
            onPointerLeave={stopHold}
            onPointerCancel={stopHold}
          >
            {heading}
          </p>
          {isOnline && serverUnreachable ? (
            <p className="mt-1 text-xs text-ink-secondary">
              {'آخر اتصال ناجح: '}
              {lastReachAge(lastReachedAt, openedAt)}
            </p>
          ) : null}
          <p className="mt-1 text-xs text-ink-muted">
            {isOnline && !serverUnreachable
              ? `آخر مزامنة: ${lastSyncAge(lastSyncedAt, openedAt)}`
              : 'تُحفظ كافة الفواتير والسندات محلياً وترسل تلقائياً فور توفر الاتصال.'}
          </p>
          <dl className="mt-3 flex flex-col gap-1 text-xs">
            <div className="flex justify-between">
              <dt>حركات بانتظار الإرسال</dt>
              <dd>
                <NumericText value={Math.max(0, pendingOutboxCount - failedOutboxCount)} />
              </dd>
            </div>
            {failedOutboxCount > 0 ? (
              <div className="flex justify-between text-warn">
                <dt>بانتظار إعادة الإرسال</dt>
                <dd>
                  <NumericText value={failedOutboxCount} />
                </dd>
              </div>
            ) : null}
          </dl>
          {switchShown || simulatedOffline ? (
            <div className="mt-3 border-t border-border-hairline pt-2 text-xs">
              <Switch
                checked={simulatedOffline}
                onChange={toggleSimulatedOffline}
                label="وضع الاختبار دون إنترنت"
              />
            </div>
          ) : null}
          {isOnline ? (
            <button
              type="button"
              className="mt-3 min-h-11 w-full rounded-xl bg-brand px-3 text-xs font-bold text-brand-on"
              onClick={() => {
                setOpen(false);
                void triggerSyncNow(true);
              }}
            >
              مزامنة فورية الآن
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
