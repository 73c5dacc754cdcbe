// The driver's cash box: the tab, the day's figures and settlement state, and the write actions.
export { CashboxTab } from './CashboxTab';
export { computeDayFigures, isDayOpen, pickTodaySettlement, type DayFigures } from './dayFigures';
export { loadDayDocuments, loadDaySettlements } from './loadDriverDay';
export { addDriverExpense } from './addDriverExpense';
export { submitDriverEodSettlement } from './submitDriverEodSettlement';
export { useCashboxActions } from './useCashboxActions';
export { SETTLEMENT_BADGES } from './cashboxTexts';
