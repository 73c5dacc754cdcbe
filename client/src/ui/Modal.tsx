import { X } from 'lucide-react';
import { useContext, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { LayerDepthContext, useModalLayer } from './modalLayer';

export interface ModalProps {
  title: ReactNode;
  subtitle?: ReactNode;
  onClose: () => void;
  children?: ReactNode;
  maxWidthClass?: string;
  preventClose?: boolean;
  /** Extra classes of the layer; "no-print" keeps the dialog out of printouts. */
  className?: string;
}

/** A bottom sheet on phones, a centred dialog from the small breakpoint on. */
export function Modal({
  title,
  subtitle,
  onClose,
  children,
  maxWidthClass = 'sm:max-w-lg',
  preventClose = false,
  className = '',
}: ModalProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const subtitleId = useId();
  const depth = useContext(LayerDepthContext);
  useModalLayer(true, onClose, preventClose, { trapFocus: true, panelRef });

  return createPortal(
    <div
      className={`zv-modal fixed inset-0 z-50 flex items-end justify-center sm:items-center sm:p-4 ${className}`}
    >
      <div
        className="zv-modal-backdrop absolute inset-0 bg-slate-900/65 backdrop-blur-[2px]"
        aria-hidden="true"
        onClick={(event) => {
          if (event.target === event.currentTarget && !preventClose) onClose();
        }}
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        {...(subtitle === undefined ? {} : { 'aria-describedby': subtitleId })}
        tabIndex={-1}
        className={`zv-sheet-in relative flex max-h-[90dvh] w-full flex-col rounded-t-3xl border border-border-hairline bg-bg-elevated text-ink-primary shadow-2xl outline-none sm:rounded-3xl ${maxWidthClass}`}
      >
        <div className="flex items-start gap-3 border-b border-border-hairline px-5 py-4">
          <div className="min-w-0 flex-1">
            <h3 id={titleId} className="text-base font-extrabold">
              {title}
            </h3>
            {subtitle === undefined ? null : (
              <p id={subtitleId} className="mt-1 text-xs text-ink-muted">
                {subtitle}
              </p>
            )}
          </div>
          <button
            type="button"
            onClick={onClose}
            disabled={preventClose}
            aria-label="إغلاق"
            className="inline-flex h-11 w-11 shrink-0 items-center justify-center rounded-xl text-ink-secondary hover:bg-bg-subtle focus-visible:outline-2 focus-visible:outline-brand-deep disabled:opacity-40"
          >
            <X className="h-5 w-5" aria-hidden="true" />
          </button>
        </div>
        <div className="zv-modal-body overflow-y-auto px-5 py-4">
          <LayerDepthContext value={depth + 1}>{children}</LayerDepthContext>
        </div>
      </div>
    </div>,
    document.body,
  );
}
