import { cloneElement, isValidElement, useId, type ReactElement, type ReactNode } from 'react';

interface ControlProps {
  id?: string;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
}

export interface FieldProps {
  id?: string;
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  required?: boolean;
  /** One input, select or text area. */
  children: ReactElement<ControlProps>;
}

export function Field({ id, label, hint, error, required = false, children }: FieldProps) {
  const generated = useId();
  const own = isValidElement(children) ? children.props.id : undefined;
  const controlId = id ?? own ?? generated;
  const hasError = error !== undefined && error !== null && error !== false && error !== '';
  const noteId = `${controlId}-note`;
  const hasNote = hasError || (hint !== undefined && hint !== null);
  const control = cloneElement(children, {
    id: controlId,
    ...(hasError ? { 'aria-invalid': true } : {}),
    ...(hasNote ? { 'aria-describedby': noteId } : {}),
  });
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={controlId} className="text-sm font-bold text-ink-primary">
        {label}
        {required ? (
          <span className="ms-1 text-danger" aria-hidden="true">
            *
          </span>
        ) : null}
      </label>
      {control}
      {hasError ? (
        <p id={noteId} role="alert" className="text-xs font-bold text-danger">
          {error}
        </p>
      ) : hasNote ? (
        <p id={noteId} className="text-xs text-ink-muted">
          {hint}
        </p>
      ) : null}
    </div>
  );
}
