import type { ESLint } from 'eslint';

export function layerOf(file: string): string | null;
export function layerViolation(importer: string, specifier: string, dynamic?: boolean): string | null;
export const layersPlugin: ESLint.Plugin;
