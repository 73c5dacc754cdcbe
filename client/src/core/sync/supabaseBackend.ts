// The sync engine's backend port over the backend client.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Answer, ChannelHandle, Row, SelectQuery, SyncBackend } from './backendPort';

/** The filter builder of the backend client, as far as the engine uses it. */
interface Query extends PromiseLike<Answer<unknown>> {
  eq: (column: string, value: unknown) => Query;
  is: (column: string, value: null) => Query;
  gte: (column: string, value: unknown) => Query;
  order: (column: string, options: { ascending: boolean }) => Query;
  range: (from: number, to: number) => Query;
  limit: (count: number) => Query;
  /** The client's own repeats of a failed read, on by default. */
  retry?: (enabled: boolean) => Query;
}

function applyQuery(builder: Query, query: SelectQuery): Query {
  let next = builder;
  for (const [column, value] of Object.entries(query.eq)) next = next.eq(column, value);
  for (const column of query.isNull ?? []) next = next.is(column, null);
  if (query.gte) next = next.gte(query.gte.column, query.gte.value);
  for (const order of query.order ?? []) next = next.order(order.column, { ascending: order.ascending });
  if (query.range) next = next.range(query.range.from, query.range.to);
  if (query.limit !== undefined) next = next.limit(query.limit);
  return next;
}

function channelHandle(
  client: SupabaseClient,
  channel: ReturnType<SupabaseClient['channel']>,
): ChannelHandle {
  return {
    send: async (event, payload) => {
      await channel.send({ type: 'broadcast', event, payload });
    },
    close: async () => {
      await client.removeChannel(channel);
    },
  };
}

export function supabaseBackend(
  client: SupabaseClient,
  getAccessToken: () => Promise<string | null>,
): SyncBackend {
  return {
    select: async (table, query) => {
      const builder = client.from(table).select(query.columns) as unknown as Query;
      // The failover fetch tries every endpoint and the sync runs again within seconds; the
      // client's own repeats would only keep a driver waiting ten seconds for "no answer".
      const once = builder.retry ? builder.retry(false) : builder;
      const answer = await applyQuery(once, query);
      return { data: Array.isArray(answer.data) ? (answer.data as Row[]) : null, error: answer.error };
    },
    rpc: async (name, args) => {
      const answer = await client.rpc(name, args);
      return { data: answer.data as unknown, error: answer.error };
    },
    update: async (table, values, eq) => {
      const builder = client.from(table).update(values) as unknown as Query;
      const answer = await applyQuery(builder, { columns: '', eq });
      return { data: null, error: answer.error };
    },
    getAccessToken,
    sessionUserId: async () => (await client.auth.getSession()).data.session?.user.id ?? null,
    refreshSession: async () => {
      await client.auth.refreshSession();
    },
    realtime: {
      watchTables: (topic, tables, onChange, onStatus) => {
        const channel = client.channel(topic);
        for (const { table, filter } of tables) {
          channel.on('postgres_changes', { event: '*', schema: 'public', table, filter }, () =>
            onChange(table),
          );
        }
        channel.subscribe((status) => onStatus(status));
        return channelHandle(client, channel);
      },
      watchBroadcasts: (topic, events, onMessage) => {
        const channel = client.channel(topic);
        for (const event of events) {
          channel.on('broadcast', { event }, (message: { payload?: unknown }) => {
            const payload = message.payload;
            onMessage(event, typeof payload === 'object' && payload !== null ? (payload as Row) : {});
          });
        }
        channel.subscribe();
        return channelHandle(client, channel);
      },
    },
  };
}
