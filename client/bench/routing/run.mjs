// Runs the routing benchmark: Vite's module runner compiles the TypeScript router on the fly.
import { URL, fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const entry = fileURLToPath(new URL('./routingBench.mjs', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.runRoutingBench();
