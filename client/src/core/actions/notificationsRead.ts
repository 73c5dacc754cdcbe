// Marking notifications read here and, when online, on the backend (not awaited there).
import type { ZelvoraDatabase } from '../store';
import type { SyncBackend } from '../sync/backendPort';

export interface NotificationReadDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  isOnline: () => boolean;
}

export async function markNotificationRead(
  deps: NotificationReadDeps,
  notificationId: string,
): Promise<void> {
  await deps.db.notifications.update(notificationId, { isRead: true });
  if (deps.isOnline()) {
    void deps.backend
      .update('notifications', { is_read: true }, { id: notificationId })
      .catch(() => undefined);
  }
}

export async function markAllNotificationsRead(deps: NotificationReadDeps, companyId: string): Promise<void> {
  const unread = await deps.db.notifications
    .where('companyId')
    .equals(companyId)
    .filter((item) => !item.isRead)
    .primaryKeys();
  if (unread.length === 0) return;
  await deps.db.notifications.bulkUpdate(unread.map((key) => ({ key, changes: { isRead: true } })));
  if (deps.isOnline()) {
    void deps.backend
      .update('notifications', { is_read: true }, { company_id: companyId, is_read: false })
      .catch(() => undefined);
  }
}
