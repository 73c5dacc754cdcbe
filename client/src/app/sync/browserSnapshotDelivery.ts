// The page's ways to hand over the emergency copy: the native wrapper's share sheet, a download,
// then the clipboard.
import { isNativeWrapper } from '../nativeWrapper';
import type { SnapshotDelivery } from '../../core/sync/emergencySnapshot';

const URL_RELEASE_MS = 1_500;

export const browserSnapshotDelivery: SnapshotDelivery = {
  share: async (file) => {
    if (!isNativeWrapper(window) || typeof navigator.share !== 'function') return false;
    if (typeof navigator.canShare === 'function' && !navigator.canShare({ files: [file] })) return false;
    await navigator.share({ files: [file], title: file.name });
    return true;
  },
  download: (blob, filename) => {
    if (typeof URL.createObjectURL !== 'function') return false;
    const address = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = address;
    link.download = filename;
    link.rel = 'noopener';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), URL_RELEASE_MS);
    return true;
  },
  copy: async (text) => {
    if (!navigator.clipboard) return false;
    await navigator.clipboard.writeText(text);
    return true;
  },
};
