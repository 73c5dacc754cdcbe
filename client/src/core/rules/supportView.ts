// The support view: an administration portal in the same tab may leave a record that lets a
// support agent see a user's workspace, often read-only. This client never creates one.
export interface SupportView {
  active: true;
  sessionId: string;
  targetUserId: string;
  readOnly: boolean;
}
