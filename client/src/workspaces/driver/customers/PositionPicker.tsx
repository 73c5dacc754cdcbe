// Choosing a shop's position without the map: the device's own fix, or coordinates pasted from a
// shared map link.
import { Crosshair } from 'lucide-react';
import { useState } from 'react';
import { parsePastedCoordinates } from '../../../map/coordinates/parsePastedCoordinates';
import { requestLocationFix, type LatLng } from '../../../app/location';
import { Button, Field, LtrText, useBusyAction } from '../../../ui';
import { customerText as t } from './customerTexts';

export interface PositionPickerProps {
  value: LatLng | null;
  onChange: (position: LatLng) => void;
  /** The device fix; the page's own by default. */
  locate?: typeof requestLocationFix;
}

const shown = (position: LatLng) => `${position.lat.toFixed(6)}, ${position.lng.toFixed(6)}`;

export function PositionPicker({ value, onChange, locate = requestLocationFix }: PositionPickerProps) {
  const [pasted, setPasted] = useState('');
  const [error, setError] = useState<string | null>(null);
  const { run, busy } = useBusyAction(async () => {
    setError(null);
    const answer = await locate();
    if (answer.ok && answer.snapshot.lat !== null && answer.snapshot.lng !== null) {
      onChange({ lat: answer.snapshot.lat, lng: answer.snapshot.lng });
      return;
    }
    setError(!answer.ok && answer.reason === 'denied' ? t.locationDenied : t.locationUnavailable);
  });

  const paste = (text: string) => {
    setPasted(text);
    if (text.trim() === '') return setError(null);
    const position = parsePastedCoordinates(text);
    if (!position) return setError(t.pasteInvalid);
    setError(null);
    onChange(position);
  };

  return (
    <div className="flex flex-col gap-2 rounded-2xl border border-border-hairline bg-bg-subtle p-3">
      <div className="flex items-center justify-between gap-2 text-sm">
        <span className="font-bold">{t.position}</span>
        {value ? <LtrText value={shown(value)} /> : <span className="text-ink-muted">{t.noPosition}</span>}
      </div>
      <Button type="button" variant="secondary" size="sm" disabled={busy} onClick={() => void run()}>
        <Crosshair className="h-4 w-4" aria-hidden="true" />
        {busy ? t.locating : t.useDevicePosition}
      </Button>
      <Field label={t.pasteCoordinates} error={error ?? undefined}>
        <input
          dir="ltr"
          value={pasted}
          onChange={(event) => paste(event.target.value)}
          className="min-h-11 rounded-xl border border-border-strong bg-bg-surface px-3 text-sm"
        />
      </Field>
    </div>
  );
}
