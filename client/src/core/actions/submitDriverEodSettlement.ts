// Handing in the day's cash box: the expected figures, the handed amounts and their differences,
// written with the outbox entry; a settlement sent back is replaced by the new one.
import { businessDateOf, newId, type Settlement } from '../store';
import { INVALID_AMOUNT, NO_SESSION, type WriteContext } from './writeContext';
import { enqueueOutbox } from '../sync/enqueueOutbox';
import { computeDayFigures, settlementWindowStart } from '../rules/dayFigures';
import { loadDayDocuments, loadDaySettlements } from '../store/queries/driverDay';

export interface SettlementInput {
  handedSyp: number;
  handedUsdCents: number;
  notes?: string;
}

const handed = (value: number) => Math.max(0, Math.round(value));

/** Refused without a user or company, and for a handed amount that is not a finite number. */
export async function submitDriverEodSettlement(
  context: WriteContext,
  input: SettlementInput,
): Promise<Settlement> {
  const { db, user, company } = context;
  if (!user || !company) throw new Error(NO_SESSION);
  if (!Number.isFinite(input.handedSyp) || !Number.isFinite(input.handedUsdCents)) {
    throw new Error(INVALID_AMOUNT);
  }
  const nowMs = context.now();
  const createdAt = new Date(nowMs).toISOString();
  const scope = { companyId: company.id, driverId: user.id, date: businessDateOf(createdAt) };

  return db.transaction(
    'rw',
    [db.invoices, db.vouchers, db.expenses, db.settlements, db.outbox],
    async () => {
      const earlier = await loadDaySettlements(db, scope);
      const documents = await loadDayDocuments(db, scope, settlementWindowStart(earlier));
      const figures = computeDayFigures(documents);
      const handedSyp = handed(input.handedSyp);
      const handedUsdCents = handed(input.handedUsdCents);
      const notes = input.notes?.trim() ?? '';
      const settlement: Settlement = {
        id: newId(),
        companyId: company.id,
        driverId: user.id,
        driverName: user.fullName,
        dateStr: scope.date,
        expectedSyp: figures.expectedSyp,
        handedSyp,
        varianceSyp: handedSyp - figures.expectedSyp,
        expectedUsdCents: figures.expectedUsdCents,
        handedUsdCents,
        varianceUsdCents: handedUsdCents - figures.expectedUsdCents,
        status: 'pending_manager',
        ...(notes === '' ? {} : { notes }),
        createdAt,
        syncState: context.isOnline ? 'syncing' : 'offline_saved',
      };
      await db.settlements.add(settlement);
      for (const disputed of earlier.filter((row) => row.status === 'disputed')) {
        await db.settlements.update(disputed.id, { status: 'superseded', updatedAt: createdAt });
      }
      await enqueueOutbox(
        db,
        {
          companyId: company.id,
          actorUserId: user.id,
          entityType: 'submit_settlement',
          entityId: settlement.id,
          payload: settlement,
        },
        context.now,
      );
      return settlement;
    },
  );
}
