// Whether a field user is connected: active, flagged online, and heard from (a position or a
// sign of life) within the last five minutes.
import type { User } from '../../../core/store';
import { creationTime } from '../data/dataSet';

export const ONLINE_WINDOW_MS = 300_000;

export function isUserOnline(user: User, nowMs: number): boolean {
  if (!user.isActive || !user.isOnline) return false;
  const heard = [user.lastGpsAt, user.lastSeenAt].map(creationTime).filter((ms) => !Number.isNaN(ms));
  if (heard.length === 0) return false;
  return nowMs - Math.max(...heard) <= ONLINE_WINDOW_MS;
}
