// The shared interface kit used by both workspaces.
export { uiText } from './texts';
export { haptic } from './haptic';
export { useBusyAction } from './useBusyAction';
export { useModalLayer, type ModalLayerOptions } from './modalLayer';
export { Modal, type ModalProps } from './Modal';
export { Button, buttonClasses, type ButtonProps, type ButtonSize, type ButtonVariant } from './Button';
export { Badge, type BadgeTone } from './Badge';
export { Switch, type SwitchProps } from './Switch';
export { Field, type FieldProps } from './Field';
export { EmptyState } from './EmptyState';
export { NumericText, MoneyText, QuantityText, LtrText, DateTimeText, RateText } from './NumberTexts';
export { AppLogo } from './AppLogo';
export { SwipeToConfirm, type SwipeToConfirmProps } from './SwipeToConfirm';
export { ToastStack } from './ToastStack';
export { ThemeToggle } from './ThemeToggle';
export type { Toast, ToastTone, ToastAction } from './toastQueue';
