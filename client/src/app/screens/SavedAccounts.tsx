import { UserRound, X } from 'lucide-react';
import { useState } from 'react';
import type { SavedAccount } from '../../core/store';
import { forgetSavedAccount } from '../../core/actions/forgetSavedAccount';
import { recentAccounts } from '../../core/store/queries';
import { useStore } from '../query/StoreContext';
import { useQuery } from '../query/useQuery';

export interface SavedAccountsProps {
  identifier: string;
  onPick: (account: SavedAccount) => void;
  onRemoved: (account: SavedAccount) => void;
}

export function SavedAccounts({ identifier, onPick, onRemoved }: SavedAccountsProps) {
  const db = useStore();
  const accounts = useQuery(recentAccounts) ?? [];
  const [editing, setEditing] = useState(false);
  if (accounts.length === 0) return null;
  const typed = identifier.trim().toLowerCase();

  async function remove(account: SavedAccount) {
    await forgetSavedAccount(db, account.userId);
    if (accounts.length === 1) setEditing(false);
    onRemoved(account);
  }

  return (
    <section className="flex flex-col gap-2" aria-labelledby="zv-saved-accounts">
      <div className="flex items-center justify-between">
        <h2 id="zv-saved-accounts" className="text-xs font-bold text-ink-muted">
          حسابات محفوظة
        </h2>
        <button
          type="button"
          onClick={() => setEditing((on) => !on)}
          className="min-h-11 rounded-xl px-3 text-xs font-bold text-brand-deep hover:bg-bg-subtle"
        >
          {editing ? 'تم' : 'تعديل'}
        </button>
      </div>
      <ul className="flex flex-wrap gap-2">
        {accounts.map((account) => {
          const chosen = account.username.trim().toLowerCase() === typed && typed !== '';
          return (
            <li key={account.userId} className="flex items-center">
              <button
                type="button"
                aria-pressed={chosen}
                onClick={() => onPick(account)}
                className={`inline-flex min-h-11 items-center gap-2 rounded-full border px-4 text-sm font-bold transition ${
                  chosen
                    ? 'border-brand bg-brand-soft text-brand-deep'
                    : 'border-border-hairline bg-bg-subtle text-ink-primary hover:bg-bg-surface'
                }`}
              >
                <UserRound className="h-4 w-4" aria-hidden="true" />
                {account.fullName}
              </button>
              {editing ? (
                <button
                  type="button"
                  aria-label={`إزالة حساب ${account.fullName}`}
                  onClick={() => void remove(account)}
                  className="ms-1 inline-flex h-11 w-11 items-center justify-center rounded-full text-danger hover:bg-danger-soft"
                >
                  <X className="h-4 w-4" aria-hidden="true" />
                </button>
              ) : null}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
