// What the sync engine needs from the backend, kept narrow so the engine runs against an
// in-memory backend in tests and against the backend client in the page.
import type { BackendError } from './pushErrors';

export interface Answer<T> {
  data: T | null;
  error: BackendError | null;
}

export type Row = Record<string, unknown>;

export interface SelectQuery {
  columns: string;
  /** Column equals value. */
  eq: Record<string, string | boolean>;
  /** Columns that must be null. */
  isNull?: string[];
  gte?: { column: string; value: string };
  order?: { column: string; ascending: boolean }[];
  /** Inclusive row offsets. */
  range?: { from: number; to: number };
  limit?: number;
}

export type ChannelStatus = 'SUBSCRIBED' | 'TIMED_OUT' | 'CLOSED' | 'CHANNEL_ERROR';

export interface ChannelHandle {
  send: (event: string, payload: Row) => Promise<void>;
  close: () => Promise<void>;
}

export interface TableWatch {
  table: string;
  filter: string;
}

export interface RealtimePort {
  watchTables: (
    topic: string,
    tables: TableWatch[],
    onChange: (table: string) => void,
    onStatus: (status: ChannelStatus) => void,
  ) => ChannelHandle;
  watchBroadcasts: (
    topic: string,
    events: string[],
    onMessage: (event: string, payload: Row) => void,
  ) => ChannelHandle;
}

export interface SyncBackend {
  select: (table: string, query: SelectQuery) => Promise<Answer<Row[]>>;
  rpc: (name: string, args: Row) => Promise<Answer<unknown>>;
  update: (table: string, values: Row, eq: Record<string, string | boolean>) => Promise<Answer<unknown>>;
  /** A fresh access token, or null without a session. */
  getAccessToken: () => Promise<string | null>;
  /** The signed-in user's id, or null without a session. */
  sessionUserId: () => Promise<string | null>;
  refreshSession: () => Promise<void>;
  realtime: RealtimePort;
}
