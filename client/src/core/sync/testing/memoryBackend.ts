// An in-memory backend for the sync engine's tests: tables answering the engine's queries,
// scripted procedures, and realtime topics the test drives by hand.
import type { Answer, ChannelStatus, Row, SelectQuery, SyncBackend } from '../backendPort';

type Procedure = (args: Row) => Answer<unknown> | Promise<Answer<unknown>>;

interface Channel {
  topic: string;
  kind: 'tables' | 'broadcasts';
  onChange?: (table: string) => void;
  onStatus?: (status: ChannelStatus) => void;
  onMessage?: (event: string, payload: Row) => void;
  events: string[];
  closed: boolean;
}

function compare(a: unknown, b: unknown): number {
  if (a === b) return 0;
  if (a === null || a === undefined) return -1;
  if (b === null || b === undefined) return 1;
  return (a as number | string) < (b as number | string) ? -1 : 1;
}

function matches(row: Row, eq: Record<string, unknown>): boolean {
  return Object.entries(eq).every(([column, value]) => row[column] === value);
}

export function memoryBackend(options: { userId?: string | null; token?: string | null } = {}) {
  const tables = new Map<string, Row[]>();
  const procedures = new Map<string, Procedure>();
  const failingTables = new Set<string>();
  const channels: Channel[] = [];
  const sent: { topic: string; event: string; payload: Row }[] = [];
  const calls: { name: string; args: Row }[] = [];
  const selects: { table: string; query: SelectQuery }[] = [];
  let userId = options.userId === undefined ? 'driver-1' : options.userId;
  let token = options.token === undefined ? 'token' : options.token;
  let refreshes = 0;

  const rowsOf = (table: string) => {
    let rows = tables.get(table);
    if (!rows) tables.set(table, (rows = []));
    return rows;
  };

  const backend: SyncBackend = {
    select: (table, query) => {
      selects.push({ table, query });
      if (failingTables.has(table)) {
        return Promise.resolve({ data: null, error: { message: `read of ${table} failed`, code: '57014' } });
      }
      let rows = rowsOf(table).filter((row) => matches(row, query.eq));
      for (const column of query.isNull ?? [])
        rows = rows.filter((row) => row[column] === null || row[column] === undefined);
      const gte = query.gte;
      if (gte) rows = rows.filter((row) => compare(row[gte.column], gte.value) >= 0);
      const order = query.order ?? [];
      rows = [...rows].sort((a, b) => {
        for (const { column, ascending } of order) {
          const result = compare(a[column], b[column]);
          if (result !== 0) return ascending ? result : -result;
        }
        return 0;
      });
      if (query.range) rows = rows.slice(query.range.from, query.range.to + 1);
      if (query.limit !== undefined) rows = rows.slice(0, query.limit);
      return Promise.resolve({ data: rows.map((row) => ({ ...row })), error: null });
    },
    rpc: async (name, args) => {
      calls.push({ name, args });
      const procedure = procedures.get(name);
      if (!procedure)
        return { data: null, error: { message: `function ${name} not found`, code: 'PGRST202' } };
      return procedure(args);
    },
    update: (table, values, eq) => {
      for (const row of rowsOf(table)) if (matches(row, eq)) Object.assign(row, values);
      return Promise.resolve({ data: null, error: null });
    },
    getAccessToken: () => Promise.resolve(token),
    sessionUserId: () => Promise.resolve(userId),
    refreshSession: () => {
      refreshes += 1;
      return Promise.resolve();
    },
    realtime: {
      watchTables: (topic, _tables, onChange, onStatus) => {
        const channel: Channel = { topic, kind: 'tables', onChange, onStatus, events: [], closed: false };
        channels.push(channel);
        return handle(channel);
      },
      watchBroadcasts: (topic, events, onMessage) => {
        const channel: Channel = { topic, kind: 'broadcasts', onMessage, events, closed: false };
        channels.push(channel);
        return handle(channel);
      },
    },
  };

  function handle(channel: Channel) {
    return {
      send: (event: string, payload: Row) => {
        sent.push({ topic: channel.topic, event, payload });
        return Promise.resolve();
      },
      close: () => {
        channel.closed = true;
        return Promise.resolve();
      },
    };
  }

  const open = (topic: string) => channels.filter((channel) => channel.topic === topic && !channel.closed);

  return {
    backend,
    calls,
    selects,
    sent,
    channels,
    setTable: (table: string, rows: Row[]) =>
      tables.set(
        table,
        rows.map((row) => ({ ...row })),
      ),
    rows: rowsOf,
    failTable: (table: string, failing = true) =>
      failing ? failingTables.add(table) : failingTables.delete(table),
    onRpc: (name: string, procedure: Procedure) => procedures.set(name, procedure),
    signOut: () => {
      userId = null;
      token = null;
    },
    refreshes: () => refreshes,
    emitChange: (topic: string, table: string) => open(topic).forEach((channel) => channel.onChange?.(table)),
    emitStatus: (topic: string, status: ChannelStatus) =>
      open(topic).forEach((channel) => channel.onStatus?.(status)),
    emitBroadcast: (topic: string, event: string, payload: Row) =>
      open(topic)
        .filter((channel) => channel.events.includes(event))
        .forEach((channel) => channel.onMessage?.(event, payload)),
  };
}

export type MemoryBackend = ReturnType<typeof memoryBackend>;
