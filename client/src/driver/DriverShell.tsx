import { WorkspaceFrame } from '../shell/WorkspaceFrame';

/** The driver's workspace, loaded on demand. */
export default function DriverShell() {
  return <WorkspaceFrame title="واجهة المندوب" />;
}
