// The keyboard command bar: fixed commands and the company's records, searched as typed, run
// with Enter or a press. Opening it starts from an empty query with the first item highlighted.
import { Search } from 'lucide-react';
import { useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Company } from '../../../core/store';
import type { WorkspaceDataSet } from '../data/dataSet';
import { haptic, Modal } from '../../../ui';
import { uiText } from '../../../ui/texts';
import { TextWithFigures } from '../shared/TextWithFigures';
import { buildCommandItems, groupCommandItems, rankCommandItems, type CommandItem } from './commandItems';

export const COMMAND_BAR_TITLE = 'البحث السريع والأوامر';
/** Options drawn at first; the rest follow as the list scrolls or the highlight moves there. */
export const OPTIONS_STEP = 60;
const EMPTY_HINT = 'جرّب البحث باسم الزبون أو القرية أو المادة أو رقم الفاتورة';

export function CommandBar({
  data,
  company,
  onRun,
  onClose,
}: {
  data: WorkspaceDataSet;
  company: Company;
  onRun: (item: CommandItem) => void;
  onClose: () => void;
}) {
  // Built only while the bar is open; online states as of the moment it opened.
  const [openedAt] = useState(() => Date.now());
  const items = useMemo(() => buildCommandItems(data, company, openedAt), [data, company, openedAt]);
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const [drawn, setDrawn] = useState(OPTIONS_STEP);
  const inputRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const flat = useMemo(
    () => groupCommandItems(rankCommandItems(items, query)).flatMap((group) => group.items),
    [items, query],
  );
  const current = flat.length === 0 ? -1 : Math.min(highlight, flat.length - 1);
  const groups = useMemo(
    () => groupCommandItems(flat.slice(0, Math.max(drawn, current + 1))),
    [flat, drawn, current],
  );
  const firstPositions = useMemo(
    () =>
      groups.map((_, index) => groups.slice(0, index).reduce((sum, group) => sum + group.items.length, 0)),
    [groups],
  );

  const run = (item: CommandItem | undefined) => {
    if (!item) return;
    haptic(10);
    onClose();
    onRun(item);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const count = flat.length;
    if (count === 0) return;
    const moves: Record<string, () => number> = {
      ArrowDown: () => (current + 1) % count,
      ArrowUp: () => (current - 1 + count) % count,
      Home: () => 0,
      End: () => count - 1,
    };
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      const next = move();
      setHighlight(next);
      document.getElementById(`${listId}-${next}`)?.scrollIntoView?.({ block: 'nearest' });
    } else if (event.key === 'Enter') {
      event.preventDefault();
      run(flat[current]);
    }
  };

  return (
    <Modal title={COMMAND_BAR_TITLE} onClose={onClose} maxWidthClass="sm:max-w-2xl">
      <div className="flex flex-col gap-3">
        <label className="flex min-h-12 items-center gap-2 rounded-2xl border border-border-strong bg-bg-surface px-3 focus-within:outline-2 focus-within:outline-brand-deep">
          <Search className="h-5 w-5 shrink-0 text-ink-muted" aria-hidden="true" />
          <input
            ref={inputRef}
            autoFocus
            type="search"
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            aria-activedescendant={current >= 0 ? `${listId}-${current}` : undefined}
            aria-label={uiText.commandBar.placeholder}
            placeholder={uiText.commandBar.placeholder}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
              setDrawn(OPTIONS_STEP);
            }}
            onKeyDown={onKeyDown}
            className="min-h-11 w-full bg-transparent text-sm outline-none"
          />
        </label>
        {flat.length === 0 ? (
          <div role="status" className="flex flex-col items-center gap-1 py-8 text-center">
            <p className="text-sm font-extrabold text-ink-primary">{uiText.commandBar.emptyText}</p>
            <p className="text-xs text-ink-muted">{EMPTY_HINT}</p>
          </div>
        ) : (
          <div
            id={listId}
            role="listbox"
            aria-label={COMMAND_BAR_TITLE}
            onScroll={(event) => {
              const list = event.currentTarget;
              if (list.scrollTop + list.clientHeight * 2 >= list.scrollHeight) {
                setDrawn((count) => Math.min(flat.length, count + OPTIONS_STEP * 3));
              }
            }}
            className="flex max-h-[55dvh] flex-col gap-3 overflow-y-auto"
          >
            {groups.map((group, groupIndex) => (
              <div key={group.name} role="group" aria-label={group.name} className="flex flex-col gap-1">
                <p className="px-2 text-[11px] font-extrabold text-ink-muted">{group.name}</p>
                {group.items.map((item, itemIndex) => {
                  const position = (firstPositions[groupIndex] ?? 0) + itemIndex;
                  const selected = position === current;
                  return (
                    <div
                      key={item.id}
                      id={`${listId}-${position}`}
                      role="option"
                      aria-selected={selected}
                      onPointerMove={() => setHighlight(position)}
                      onClick={() => run(item)}
                      className={`flex min-h-12 cursor-pointer items-center gap-3 rounded-xl px-3 py-2 ${
                        selected ? 'bg-brand-soft text-brand-deep' : 'text-ink-primary hover:bg-bg-subtle'
                      }`}
                    >
                      <div className="min-w-0 flex-1">
                        <p className="truncate text-sm font-bold">{item.title}</p>
                        <p className="truncate text-xs text-ink-muted">
                          <TextWithFigures text={item.subtitle} />
                        </p>
                      </div>
                      {item.badge ? (
                        <span className="shrink-0 rounded-full bg-bg-subtle px-2 py-0.5 text-[11px] font-bold text-ink-secondary">
                          <TextWithFigures text={item.badge} />
                        </span>
                      ) : null}
                    </div>
                  );
                })}
              </div>
            ))}
          </div>
        )}
        <p className="hidden items-center gap-3 text-[11px] text-ink-muted sm:flex" aria-hidden="true">
          <span>
            <kbd className="zv-num rounded border border-border-hairline px-1">↑↓</kbd>{' '}
            {uiText.commandBar.navigateHint}
          </span>
          <span>
            <kbd className="zv-num rounded border border-border-hairline px-1">Enter</kbd>{' '}
            {uiText.commandBar.selectHint}
          </span>
        </p>
      </div>
    </Modal>
  );
}
