// The driver's cash box: the tab, the day's figures and settlement state, and the write actions.
export { CashboxTab } from './CashboxTab';
export {
  computeDayFigures,
  isDayOpen,
  pickTodaySettlement,
  type DayFigures,
} from '../../../core/rules/dayFigures';
export { loadDayDocuments, loadDaySettlements } from '../../../core/store/queries/driverDay';
export { addDriverExpense } from '../../../core/actions/addDriverExpense';
export { submitDriverEodSettlement } from '../../../core/actions/submitDriverEodSettlement';
export { useCashboxActions } from './useCashboxActions';
export { SETTLEMENT_BADGES } from './cashboxTexts';
