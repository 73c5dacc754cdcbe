// The bell's panel: the 25 newest notifications, unread ones highlighted; pressing one marks it
// read and opens what it is about.
import { useEffect, useRef, type RefObject } from 'react';
import type { AppNotification } from '../../../core/store';
import { DateTimeText } from '../../../ui';
import { TextWithFigures } from '../shared/TextWithFigures';

export const NOTIFICATIONS_SHOWN = 25;
const EMPTY_TEXT = 'لا توجد إشعارات جديدة حالياً.';

export function notificationsTitle(unread: number): string {
  return `الإشعارات (${unread} جديد)`;
}

/** Closes on Escape and on a press outside the panel and its opener. */
export function useDismissable(open: boolean, close: () => void, inside: () => HTMLElement[]): void {
  const latest = useRef({ close, inside });
  useEffect(() => {
    latest.current = { close, inside };
  });
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') latest.current.close();
    };
    const onPointer = (event: PointerEvent) => {
      const target = event.target;
      if (target instanceof Node && latest.current.inside().some((element) => element.contains(target)))
        return;
      latest.current.close();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPointer);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPointer);
    };
  }, [open]);
}

export function NotificationsPanel({
  notifications,
  onOpen,
  onReadAll,
  panelRef,
  wide,
}: {
  notifications: readonly AppNotification[];
  onOpen: (notification: AppNotification) => void;
  onReadAll: () => void;
  panelRef: RefObject<HTMLDivElement | null>;
  wide: boolean;
}) {
  const unread = notifications.filter((item) => !item.isRead).length;
  const shown = notifications.slice(0, NOTIFICATIONS_SHOWN);
  const title = notificationsTitle(unread);
  return (
    <div
      ref={panelRef}
      role="region"
      aria-label={title}
      className={`absolute z-40 mt-2 flex max-h-[70dvh] flex-col overflow-hidden rounded-3xl border border-border-hairline bg-bg-elevated shadow-2xl ${
        wide ? 'end-0 top-full w-96' : 'inset-x-2 top-full'
      }`}
    >
      <div className="flex items-center justify-between gap-2 border-b border-border-hairline px-4 py-2">
        <h2 className="text-sm font-extrabold">
          <TextWithFigures text={title} />
        </h2>
        {unread > 0 ? (
          <button
            type="button"
            onClick={onReadAll}
            className="min-h-11 rounded-xl px-3 text-xs font-bold text-brand-deep hover:bg-brand-soft"
          >
            قراءة الكل
          </button>
        ) : null}
      </div>
      {shown.length === 0 ? (
        <p className="px-4 py-8 text-center text-sm text-ink-muted">{EMPTY_TEXT}</p>
      ) : (
        <ul className="flex flex-col overflow-y-auto">
          {shown.map((item) => (
            <li key={item.id} className="border-b border-border-hairline last:border-0">
              <button
                type="button"
                onClick={() => onOpen(item)}
                className={`flex min-h-11 w-full flex-col gap-0.5 px-4 py-2.5 text-start hover:bg-bg-subtle ${
                  item.isRead ? '' : 'bg-brand-soft/60'
                }`}
              >
                <span className="flex w-full items-center justify-between gap-2">
                  <span className={`text-sm ${item.isRead ? 'font-bold' : 'font-extrabold'}`}>
                    <TextWithFigures text={item.title} />
                  </span>
                  <span className="shrink-0 text-[11px] text-ink-muted">
                    <DateTimeText iso={item.createdAt} />
                  </span>
                </span>
                {item.body ? (
                  <span className="text-xs text-ink-secondary">
                    <TextWithFigures text={item.body} />
                  </span>
                ) : null}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
