import type { ButtonHTMLAttributes } from 'react';

export type ButtonVariant = 'primary' | 'obsidian' | 'gold' | 'secondary' | 'outline' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  fullWidth?: boolean;
}

const VARIANTS: Record<ButtonVariant, string> = {
  primary: 'bg-brand text-brand-on hover:brightness-95 disabled:bg-bg-subtle disabled:text-ink-muted',
  obsidian: 'bg-obsidian text-white hover:brightness-110',
  gold: 'bg-gold-accent text-white hover:brightness-95 dark:text-slate-900',
  secondary: 'border border-border-hairline bg-bg-subtle text-ink-primary hover:bg-bg-surface',
  outline: 'border border-border-strong bg-transparent text-ink-primary hover:bg-bg-subtle',
  ghost: 'bg-transparent text-ink-secondary hover:bg-bg-subtle',
  danger: 'bg-danger-fill text-on-danger hover:brightness-95',
};

const SIZES: Record<ButtonSize, string> = {
  sm: 'min-h-11 px-3 text-xs',
  md: 'min-h-12 px-4 text-sm',
  lg: 'min-h-13 px-5 text-base',
};

export function buttonClasses(
  variant: ButtonVariant = 'primary',
  size: ButtonSize = 'md',
  fullWidth = false,
) {
  return [
    'inline-flex items-center justify-center gap-2 rounded-2xl font-bold transition',
    'active:scale-[0.98] focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand-deep',
    'disabled:pointer-events-none disabled:opacity-70',
    VARIANTS[variant],
    SIZES[size],
    fullWidth ? 'w-full' : '',
  ].join(' ');
}

export function Button({
  variant = 'primary',
  size = 'md',
  fullWidth = false,
  className = '',
  type = 'button',
  ...rest
}: ButtonProps) {
  return (
    <button type={type} className={`${buttonClasses(variant, size, fullWidth)} ${className}`} {...rest} />
  );
}
