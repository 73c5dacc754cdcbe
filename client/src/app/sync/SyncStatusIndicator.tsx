import { AlertTriangle, CheckCircle2, CloudOff, RefreshCw } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { useApp } from '../session/AppContext';
import { NumericText } from '../../ui/NumberTexts';
import { Switch } from '../../ui/Switch';
import {
  INDICATOR_LABEL,
  SYNCED_TEXT,
  indicatorFace,
  lastSyncAge,
  type IndicatorIcon,
} from './indicatorRules';

const ICONS: Record<Exclude<IndicatorIcon, 'dot'>, typeof CheckCircle2> = {
  spinning: RefreshCw,
  warning: AlertTriangle,
  refresh: RefreshCw,
  check: CheckCircle2,
  offline: CloudOff,
};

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
  } = useApp();
  const [open, setOpen] = useState(false);
  // The age is read when the popover opens; it does not tick while open.
  const [openedAt, setOpenedAt] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const popoverId = useId();
  const face = indicatorFace(isOnline, syncState, pendingOutboxCount, failedOutboxCount, calmWhenSynced);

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
  const toneClass = !isOnline
    ? 'bg-warn-soft text-warn'
    : face.icon === 'warning'
      ? 'bg-warn-soft text-warn'
      : 'bg-bg-subtle text-ink-secondary';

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
          <p className="font-extrabold">{isOnline ? 'الاتصال السحابي نشط' : 'وضع العمل دون إنترنت نشط'}</p>
          <p className="mt-1 text-xs text-ink-muted">
            {isOnline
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
          <div className="mt-3 border-t border-border-hairline pt-2 text-xs">
            <Switch
              checked={simulatedOffline}
              onChange={toggleSimulatedOffline}
              label="وضع الاختبار دون إنترنت"
            />
          </div>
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
