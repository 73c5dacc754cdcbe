// A driver account the backend created: its row is stored as the server answered it, with no
// outbox entry, since the server already has it. The password never reaches the device.
import { userFromRow, type User } from '../store';
import type { WriteContext } from './writeContext';

export async function storeDriverAccount(context: WriteContext, input: { row: unknown }): Promise<User> {
  const user = userFromRow(input.row);
  await context.db.users.put(user);
  return user;
}
