import { useCallback, useEffect, useState } from 'react';
import { applyTheme, readStoredTheme, type Theme } from './theme';

export interface ThemeControls {
  theme: Theme;
  toggleTheme: () => void;
}

export function useTheme(): ThemeControls {
  const [theme, setTheme] = useState<Theme>(() => readStoredTheme());
  useEffect(() => applyTheme(theme), [theme]);
  const toggleTheme = useCallback(() => setTheme((current) => (current === 'dark' ? 'light' : 'dark')), []);
  return { theme, toggleTheme };
}
