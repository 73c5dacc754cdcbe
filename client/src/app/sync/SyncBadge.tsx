import { AlertTriangle, CheckCircle2, CloudOff, RefreshCw } from 'lucide-react';
import type { SyncState } from '../../core/store';
import { syncBadgeFace } from './indicatorRules';

const ICONS = { check: CheckCircle2, spinning: RefreshCw, warning: AlertTriangle, offline: CloudOff };
const TONES = {
  check: 'text-brand-deep',
  spinning: 'text-info',
  warning: 'text-warn',
  offline: 'text-ink-muted',
};

/** Where one document stands on its way to the server. */
export function SyncBadge({
  syncState,
  compact = false,
}: {
  syncState: SyncState | undefined;
  compact?: boolean;
}) {
  const face = syncBadgeFace(syncState);
  const Icon = ICONS[face.icon];
  const icon = (
    <Icon
      className={`h-3.5 w-3.5 shrink-0 ${face.icon === 'spinning' ? 'animate-spin' : ''}`}
      aria-hidden="true"
    />
  );
  if (compact) {
    return (
      <span className={`inline-flex ${TONES[face.icon]}`} title={face.text} aria-label={face.text} role="img">
        {icon}
      </span>
    );
  }
  return (
    <span className={`inline-flex items-center gap-1 text-[11px] font-bold ${TONES[face.icon]}`}>
      {icon}
      {face.text}
    </span>
  );
}
