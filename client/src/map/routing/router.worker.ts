// Module worker entry: wires the routing service to the message port.
import { RouterService } from './routerService';

interface WorkerScope {
  caches?: CacheStorage;
  onmessage: ((event: MessageEvent<unknown>) => void) | null;
  postMessage(message: unknown): void;
}

const scope = globalThis as unknown as WorkerScope;
const service = new RouterService({
  caches: scope.caches,
  fetch: (path) => fetch(path),
});

scope.onmessage = (event) => {
  void service.handleMessage(event.data).then((reply) => {
    if (reply) scope.postMessage(reply);
  });
};
