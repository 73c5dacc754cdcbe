import { RootRoutes } from './routing/RootRoutes';
import { AppProvider } from './session/AppProvider';
import type { AppServices } from './session/services';

/** The whole client: the application context around the screen of the moment. */
export function Root({ services }: { services: AppServices }) {
  return (
    <AppProvider services={services}>
      <RootRoutes />
    </AppProvider>
  );
}
