export function importedSpecifiers(text: string): string[];
export function findCycles(graph: Map<string, string[]>): string[][];
export function moduleGraph(root: string): Map<string, string[]>;
