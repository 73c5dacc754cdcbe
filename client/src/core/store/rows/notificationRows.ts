import type { AppNotification } from '../records';
import { asRow, flag, nowIso, optional, text, textOpt, textOrNull } from '../readRules';

export function notificationFromRow(input: unknown): AppNotification {
  const row = asRow(input);
  return {
    id: text(row.id),
    companyId: text(row.company_id),
    recipientUserId: textOrNull(row.recipient_user_id),
    kind: text(row.kind, 'system'),
    title: text(row.title),
    body: text(row.body),
    ...optional('entityType', textOpt(row.entity_type)),
    ...optional('entityId', textOpt(row.entity_id)),
    isRead: flag(row.is_read, false),
    createdAt: text(row.created_at, nowIso()),
  };
}
