// Phone normalisation for chat links lives with the shared receipt in app/receipt.
export { normalizeChatPhone } from '../../../app/receipt/chatPhone';
