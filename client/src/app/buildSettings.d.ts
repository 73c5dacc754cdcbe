/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the relay in front of the backend, tried first. */
  readonly VITE_ZV_API_PROXY_URL?: string;
  /** Base address of the backend project itself. */
  readonly VITE_ZV_BACKEND_URL?: string;
  /** The backend's publishable (anonymous) key. */
  readonly VITE_ZV_PUBLISHABLE_KEY?: string;
  /** Support number for the messaging link of the sign-in screen, digits with country code. */
  readonly VITE_ZV_SUPPORT_PHONE?: string;
  /** Base address of the messaging service's click-to-chat links. */
  readonly VITE_ZV_CHAT_LINK_BASE?: string;
  /** Base address of the public maps service's directions page. */
  readonly VITE_ZV_DIRECTIONS_BASE?: string;
}
