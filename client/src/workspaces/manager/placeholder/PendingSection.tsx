// A workspace whose screens come in a later release: it says so, and offers the way to what
// already exists instead of an empty frame.
import { Hammer } from 'lucide-react';
import type { ReactNode } from 'react';
import { EmptyState } from '../../../ui';

export function PendingSection({ title, action }: { title: string; action?: ReactNode }) {
  return (
    <EmptyState
      icon={<Hammer className="h-6 w-6" aria-hidden="true" />}
      title={title}
      description="هذا القسم قيد التجهيز وسيتوفر في تحديث قريب — بياناته محفوظة وتتزامن كالمعتاد."
      action={action}
    />
  );
}
