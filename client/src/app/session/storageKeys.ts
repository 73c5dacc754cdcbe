// Browser storage keys of the session. localStorage keys live per browser profile, sessionStorage
// keys per tab.

export const SESSION_USER_KEY = 'zv_v1_session_user_id';
/** Survives sign-out: who signed in last on this profile. */
export const LAST_USER_KEY = 'zv_v1_last_user_id';
/** Survives sign-out: the company of the last sign-in. */
export const LAST_COMPANY_KEY = 'zv_v1_last_tenant_company_id';
export const SUPPORT_VIEW_KEY = 'zv_v1_impersonation';
export const DRIVING_MODE_KEY = 'zv_v1_mgr_driving';
