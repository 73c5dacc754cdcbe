import { WorkspaceFrame } from '../../app/WorkspaceFrame';

/** The manager's workspace, loaded on demand. */
export default function ManagerShell() {
  return <WorkspaceFrame title="لوحة إدارة الشركة" />;
}
