import { DriverShell } from './shell/DriverShell';

/** The driver's workspace, loaded on demand. */
export default DriverShell;
