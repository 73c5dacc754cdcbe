// Sending the buffered position points in batches; what cannot be sent stays for the next try.
import type { ZelvoraDatabase } from '../store';
import type { SyncBackend } from './backendPort';

export const GPS_BATCH_SIZE = 100;

export interface GpsUploadDeps {
  db: ZelvoraDatabase;
  backend: SyncBackend;
  isBrowserOnline: () => boolean;
}

export function createGpsUploader(deps: GpsUploadDeps) {
  let running = false;

  async function upload(companyId: string, actorUserId: string | undefined): Promise<void> {
    const { db, backend } = deps;
    for (;;) {
      const points = await db.gpsBuffer
        .where('companyId')
        .equals(companyId)
        .filter(
          (point) => actorUserId === undefined || !point.actorUserId || point.actorUserId === actorUserId,
        )
        .limit(GPS_BATCH_SIZE)
        .toArray();
      if (points.length === 0 || (await backend.getAccessToken()) === null) return;
      const answer = await backend.rpc('rpc_batch_gps_breadcrumbs', {
        p_company_id: companyId,
        p_points: points,
      });
      if (answer.error) return;
      await db.gpsBuffer.bulkDelete(points.map((point) => point.id));
      if (points.length < GPS_BATCH_SIZE) return;
    }
  }

  return async function uploadGpsBuffer(
    companyId: string,
    simulatedOffline: boolean,
    actorUserId?: string,
  ): Promise<void> {
    if (running || simulatedOffline || !deps.isBrowserOnline()) return;
    running = true;
    try {
      await upload(companyId, actorUserId);
    } catch {
      // The points stay buffered for the next upload.
    } finally {
      running = false;
    }
  };
}
