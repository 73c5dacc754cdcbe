// Backend row (snake_case columns) → local record (camelCase fields). Readers never fail.
export { companyFromRow } from './companyRows';
export { userFromRow } from './userRows';
export { productGroupFromRow, productFromRow } from './catalogRows';
export { customerFromRow, shopRequestFromRow } from './customerRows';
export { routePlanStopFromRow, routeVisitFromRow } from './routeRows';
export { invoiceLineFromRow, invoiceReturnFromRow, invoiceFromRow } from './invoiceRows';
export { voucherFromRow, expenseFromRow, damagedItemFromRow, settlementFromRow } from './moneyRows';
export { notificationFromRow } from './notificationRows';
