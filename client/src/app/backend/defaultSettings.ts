// The defaults of the build-time backend settings: the backend stand-in on this machine, reached
// under two names so that the failover has a second address to move to. A deployment replaces
// them through the VITE_ZV_* variables at build time.

export const DEFAULT_API_PROXY_URL = 'http://127.0.0.1:54321';
export const DEFAULT_BACKEND_URL = 'http://localhost:54321';
/** The stand-in's development key; a publishable key is public by design. */
export const DEFAULT_PUBLISHABLE_KEY = 'sb_publishable_ZelvoraLocalDevelopmentKey_v1_0';
