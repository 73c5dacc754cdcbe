// Renders a screen over the test database without the whole application around it.
import type { ReactNode } from 'react';
import { db } from '../../core/store';
import { StoreContext } from '../query/StoreContext';

export function StoreWrapper({ children }: { children: ReactNode }) {
  return <StoreContext value={db}>{children}</StoreContext>;
}
