// The local store: database, records, row readers and the value rules shared by every screen.
export { db, ZelvoraDatabase } from './database';
export { DATABASE_NAME } from './schema';
export type * from './records';
export * from './rows';
export { newId } from './newId';
export {
  roundDiv,
  convertCurrency,
  formatMoney,
  whole,
  big,
  clampSigned,
  clampNonNegative,
  DISPLAY_MINUS,
} from '../rules/money';
export { formatMilli, formatMilliGrouped, formatStockText, parseDecimalToMilli } from '../rules/quantity';
export {
  todayBusinessDate,
  businessDateOf,
  isValidDateKey,
  parseBusinessTime,
  addDaysToDateKey,
  sameBusinessDay,
  dateKeyInRange,
  formatBusinessDateTime,
  formatBusinessTime,
} from '../rules/dates';
export { WEEKDAY_KEYS, WEEKDAY_LABELS, isWeekdayKey, weekdayIndex, weekdayKey } from '../rules/weekdays';
export { DEFAULT_EXCHANGE_RATE } from './readRules';
export { metaKeys } from './metaKeys';
export { seedMapPacks } from './mapPacks';
export { clearLocalCompanyData, type ClearLocalDataOptions } from './clearLocalData';
export { requestPersistentStorage } from './persistentStorage';
