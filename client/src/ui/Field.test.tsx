// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Field } from './Field';
import { Switch } from './Switch';

afterEach(cleanup);

describe('Field', () => {
  it('gives a child input without an id a generated one that its label points to', () => {
    render(
      <Field label="اسم الزبون">
        <input />
      </Field>,
    );
    const input = screen.getByLabelText('اسم الزبون');
    expect(input.id).not.toBe('');
    expect(document.querySelector('label')?.htmlFor).toBe(input.id);
  });

  it.each([
    ['the given id over the child’s', 'given', 'own', 'given'],
    ['the child’s own id', undefined, 'own', 'own'],
  ])('uses %s', (_, id, own, expected) => {
    render(
      <Field label="المبلغ" {...(id === undefined ? {} : { id })}>
        <input id={own} />
      </Field>,
    );
    expect(screen.getByLabelText('المبلغ').id).toBe(expected);
  });

  it('marks an error as an alert the control points to', () => {
    render(
      <Field label="المبلغ" hint="بالليرة" error="يرجى إدخال مبلغ صحيح" required>
        <input />
      </Field>,
    );
    const input = screen.getByLabelText(/المبلغ/);
    expect(input.getAttribute('aria-invalid')).toBe('true');
    const note = document.getElementById(input.getAttribute('aria-describedby') ?? '');
    expect(note?.getAttribute('role')).toBe('alert');
    expect(note?.textContent).toBe('يرجى إدخال مبلغ صحيح');
    expect(screen.queryByText('بالليرة')).toBeNull();
    expect(screen.getByText('*').getAttribute('aria-hidden')).toBe('true');
  });

  it('points to the hint when there is no error', () => {
    render(
      <Field label="الهاتف" hint="مع رمز الدولة">
        <select />
      </Field>,
    );
    const select = screen.getByLabelText('الهاتف');
    expect(select.hasAttribute('aria-invalid')).toBe(false);
    expect(document.getElementById(select.getAttribute('aria-describedby') ?? '')?.textContent).toBe(
      'مع رمز الدولة',
    );
  });
});

describe('Switch', () => {
  it('announces its state, vibrates 8 ms and reports the inverted value', () => {
    const vibrate = vi.fn(() => true);
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    const onChange = vi.fn();
    render(<Switch checked={false} onChange={onChange} label="وضع الاختبار" />);
    const control = screen.getByRole('switch', { name: 'وضع الاختبار' });
    expect(control.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(control);
    expect(onChange).toHaveBeenCalledWith(true);
    expect(vibrate).toHaveBeenCalledWith(8);
    Reflect.deleteProperty(navigator, 'vibrate');
  });

  it('takes no input when disabled', () => {
    const onChange = vi.fn();
    render(<Switch checked onChange={onChange} disabled label="x" />);
    const control = screen.getByRole('switch', { name: 'x' });
    expect(control.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(control);
    expect(onChange).not.toHaveBeenCalled();
  });
});
