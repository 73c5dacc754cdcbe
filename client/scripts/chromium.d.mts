export function findChromium(pathList?: string): string;
export function chromiumArgs(): string[];
