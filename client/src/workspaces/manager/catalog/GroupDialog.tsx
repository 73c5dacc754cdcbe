// A new product group, from the list or inline in the product editor.
import { useState } from 'react';
import { useApp } from '../../../app/session/AppContext';
import { addProductGroup, groupAddedText } from '../../../core/actions/addProductGroup';
import type { ProductGroup } from '../../../core/store';
import { Button, Field, Modal, useBusyAction } from '../../../ui';
import { failureText } from '../shared/failureText';
import { groupNameRefusal } from './catalogList';

const FALLBACK = 'تعذّر حفظ الزمرة، يرجى المحاولة مجدداً.';

/** Adds the group and answers it, or the sentence that refused it. */
export function useAddGroup(groups: readonly ProductGroup[]) {
  const { runWrite, notify } = useApp();
  return async (name: string): Promise<{ group: ProductGroup } | { error: string }> => {
    const refusal = groupNameRefusal(name, groups);
    if (refusal) return { error: refusal };
    try {
      const group = await runWrite(addProductGroup, { name });
      if (!group) return { error: FALLBACK };
      notify(groupAddedText(group.name), 'success');
      return { group };
    } catch (error) {
      return { error: failureText(error, FALLBACK) };
    }
  };
}

export function GroupDialog({ groups, onClose }: { groups: readonly ProductGroup[]; onClose: () => void }) {
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const add = useAddGroup(groups);
  const save = useBusyAction(async () => {
    const result = await add(name);
    if ('error' in result) setError(result.error);
    else onClose();
  });
  return (
    <Modal
      title="إضافة زمرة مواد جديدة"
      onClose={onClose}
      preventClose={save.busy}
      maxWidthClass="sm:max-w-md"
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void save.run();
        }}
      >
        <Field label="اسم الزمرة" required error={error ?? undefined}>
          <input
            autoFocus
            value={name}
            onChange={(event) => {
              setName(event.target.value);
              setError(null);
            }}
            className="min-h-12 rounded-2xl border border-border-strong bg-bg-surface px-3 text-sm"
          />
        </Field>
        <Button type="submit" fullWidth disabled={save.busy}>
          {save.busy ? 'جاري الحفظ...' : 'إضافة الزمرة'}
        </Button>
      </form>
    </Modal>
  );
}
