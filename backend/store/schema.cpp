/*
 * Holds the database schema as an ordered list of SQL scripts and brings a database file up to the
 * latest one. The file's own version number, kept by SQLite in user_version, says how many scripts
 * have run and so which comes next. Each pass of the migration runs one script and raises the
 * number in the same transaction, until number and list length agree. Much of the bookkeeping is
 * left to triggers created here: they stamp changed rows, open each product's stock count and
 * record prices and rates, so those records are kept whichever code writes the row.
 */
#include "backend/store/schema.h"

#include <string>
#include <vector>

#include "backend/store/sql_text.h"

namespace zelvora::backend::store {

namespace {

// Version 1: the client-facing tables, then the server's own ones.
constexpr std::string_view kTablesV1 = R"sql(
CREATE TABLE companies (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  code TEXT NOT NULL DEFAULT '',
  manager_name TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  logo_url TEXT,
  invoice_footer_note TEXT,
  default_currency TEXT NOT NULL DEFAULT 'SYP' CHECK (default_currency IN ('SYP', 'USD')),
  active_exchange_rate INTEGER NOT NULL DEFAULT 11500 CHECK (active_exchange_rate > 0),
  allow_manager_create_drivers INTEGER NOT NULL DEFAULT 1,
  syp_treasury INTEGER NOT NULL DEFAULT 0,
  usd_treasury_cents INTEGER NOT NULL DEFAULT 0,
  health_score INTEGER,
  last_activity_at TEXT,
  stats TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  deleted_at TEXT
);

CREATE TABLE user_profiles (
  id TEXT PRIMARY KEY,
  company_id TEXT REFERENCES companies(id),
  role TEXT NOT NULL DEFAULT 'driver'
    CHECK (role IN ('driver', 'manager', 'sub_admin', 'super_admin')),
  full_name TEXT NOT NULL DEFAULT '',
  username TEXT NOT NULL,
  phone TEXT,
  vehicle_name TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  can_override_price INTEGER NOT NULL DEFAULT 0,
  max_override_percent REAL,
  can_add_customers INTEGER NOT NULL DEFAULT 1,
  can_update_shop_gps INTEGER NOT NULL DEFAULT 1,
  can_collect_debt_only INTEGER NOT NULL DEFAULT 0,
  last_seen_at TEXT,
  last_gps_at TEXT,
  last_lat REAL,
  last_lng REAL,
  is_online INTEGER NOT NULL DEFAULT 0,
  offline_since TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  deleted_at TEXT
);
-- Sign-in takes a user name without a company, so user names are unique system-wide.
CREATE UNIQUE INDEX user_profiles_username ON user_profiles(username COLLATE NOCASE);
CREATE INDEX user_profiles_phone ON user_profiles(phone);
CREATE INDEX user_profiles_company ON user_profiles(company_id, updated_at, id);

CREATE TABLE product_groups (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  deleted_at TEXT
);
CREATE INDEX product_groups_company ON product_groups(company_id, updated_at, id);

CREATE TABLE products (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  group_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  sku TEXT,
  sale_mode TEXT NOT NULL DEFAULT 'unit' CHECK (sale_mode IN ('unit', 'weight')),
  pieces_per_carton INTEGER NOT NULL DEFAULT 1 CHECK (pieces_per_carton >= 1),
  base_currency TEXT NOT NULL DEFAULT 'SYP' CHECK (base_currency IN ('SYP', 'USD')),
  carton_price_minor INTEGER NOT NULL DEFAULT 0 CHECK (carton_price_minor >= 0),
  piece_price_mode TEXT NOT NULL DEFAULT 'auto' CHECK (piece_price_mode IN ('auto', 'custom')),
  custom_piece_price_minor INTEGER CHECK (custom_piece_price_minor >= 0),
  price_per_kg_minor INTEGER NOT NULL DEFAULT 0 CHECK (price_per_kg_minor >= 0),
  package_weight_milli INTEGER NOT NULL DEFAULT 0 CHECK (package_weight_milli >= 0),
  warehouse_base_pieces INTEGER NOT NULL DEFAULT 0,
  warehouse_weight_milli INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  deleted_at TEXT
);
CREATE INDEX products_company ON products(company_id, updated_at, id);

CREATE TABLE customers (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL DEFAULT '',
  owner_name TEXT,
  area TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  balance_minor INTEGER NOT NULL DEFAULT 0,
  opening_balance_minor INTEGER NOT NULL DEFAULT 0,
  credit_limit_minor INTEGER CHECK (credit_limit_minor >= 0),
  lat REAL NOT NULL DEFAULT 0,
  lng REAL NOT NULL DEFAULT 0,
  assigned_driver_id TEXT NOT NULL DEFAULT '',
  visit_days TEXT NOT NULL DEFAULT '[]',
  sort_order INTEGER NOT NULL DEFAULT 0,
  last_visit_at TEXT,
  notes TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  deleted_at TEXT
);
CREATE INDEX customers_company ON customers(company_id, updated_at, id);
CREATE INDEX customers_driver ON customers(company_id, assigned_driver_id);

CREATE TABLE route_plan_stops (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  customer_id TEXT NOT NULL,
  weekday INTEGER NOT NULL CHECK (weekday BETWEEN 0 AND 6),
  position INTEGER NOT NULL DEFAULT 0 CHECK (position >= 0),
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX route_plan_stops_company ON route_plan_stops(company_id, driver_id, weekday);

CREATE TABLE route_visits (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  customer_id TEXT NOT NULL,
  date_str TEXT NOT NULL,
  outcome TEXT NOT NULL DEFAULT 'pending',
  invoice_id TEXT,
  note TEXT,
  completed_at TEXT,
  lat REAL,
  lng REAL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX route_visits_company ON route_visits(company_id, updated_at, id);

CREATE TABLE invoices (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  invoice_number INTEGER NOT NULL DEFAULT 0,
  invoice_code TEXT,
  business_date TEXT,
  driver_id TEXT NOT NULL,
  customer_id TEXT NOT NULL,
  driver_name_snapshot TEXT NOT NULL DEFAULT '',
  customer_name_snapshot TEXT NOT NULL DEFAULT '',
  customer_area_snapshot TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  exchange_rate_at_sale INTEGER NOT NULL DEFAULT 11500,
  gross_sales_minor INTEGER NOT NULL DEFAULT 0,
  returns_total_minor INTEGER NOT NULL DEFAULT 0,
  net_total_minor INTEGER NOT NULL DEFAULT 0,
  previous_balance_minor INTEGER NOT NULL DEFAULT 0,
  total_balance_before_pay_minor INTEGER NOT NULL DEFAULT 0,
  paid_minor INTEGER NOT NULL DEFAULT 0,
  split_paid_other_currency_minor INTEGER,
  new_balance_due_minor INTEGER NOT NULL DEFAULT 0,
  equivalent_syp INTEGER NOT NULL DEFAULT 0,
  equivalent_usd_cents INTEGER NOT NULL DEFAULT 0,
  has_price_override INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('posted', 'voided')),
  voided_at TEXT,
  void_reason TEXT,
  amended_at TEXT,
  amendment_reason TEXT,
  notes TEXT,
  amendment_history TEXT,
  client_created_at TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX invoices_company ON invoices(company_id, updated_at, id);
CREATE INDEX invoices_customer ON invoices(company_id, customer_id, created_at);

CREATE TABLE invoice_lines (
  id TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  company_id TEXT NOT NULL,
  line_order INTEGER NOT NULL DEFAULT 0,
  product_id TEXT NOT NULL,
  product_name_snapshot TEXT NOT NULL DEFAULT '',
  unit TEXT NOT NULL DEFAULT 'carton' CHECK (unit IN ('carton', 'piece', 'kg')),
  pieces_per_carton_snapshot INTEGER NOT NULL DEFAULT 1,
  quantity INTEGER NOT NULL DEFAULT 1,
  quantity_milli INTEGER,
  base_pieces INTEGER NOT NULL DEFAULT 0,
  official_unit_price_minor INTEGER NOT NULL DEFAULT 0,
  sold_unit_price_minor INTEGER NOT NULL DEFAULT 0,
  line_total_minor INTEGER NOT NULL DEFAULT 0,
  is_price_overridden INTEGER NOT NULL DEFAULT 0,
  override_reason TEXT,
  is_bonus_free INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX invoice_lines_invoice ON invoice_lines(invoice_id, line_order);

CREATE TABLE invoice_returns (
  id TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
  company_id TEXT NOT NULL,
  line_order INTEGER NOT NULL DEFAULT 0,
  product_id TEXT NOT NULL,
  product_name_snapshot TEXT NOT NULL DEFAULT '',
  unit TEXT NOT NULL DEFAULT 'piece' CHECK (unit IN ('carton', 'piece', 'kg')),
  pieces_per_carton_snapshot INTEGER NOT NULL DEFAULT 1,
  quantity INTEGER NOT NULL DEFAULT 1,
  quantity_milli INTEGER,
  base_pieces INTEGER NOT NULL DEFAULT 0,
  unit_price_minor INTEGER NOT NULL DEFAULT 0,
  line_total_minor INTEGER NOT NULL DEFAULT 0,
  condition TEXT NOT NULL DEFAULT 'sellable' CHECK (condition IN ('sellable', 'damaged')),
  reason TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX invoice_returns_invoice ON invoice_returns(invoice_id, line_order);

CREATE TABLE payment_vouchers (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  voucher_number TEXT,
  business_date TEXT,
  customer_id TEXT NOT NULL,
  customer_name_snapshot TEXT NOT NULL DEFAULT '',
  collected_by_user_id TEXT NOT NULL DEFAULT '',
  collected_by_name_snapshot TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT 'driver' CHECK (source IN ('driver', 'manager_hq')),
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  amount_minor INTEGER NOT NULL DEFAULT 0 CHECK (amount_minor >= 0),
  exchange_rate_at_collection INTEGER NOT NULL DEFAULT 11500,
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('posted', 'voided')),
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX payment_vouchers_company ON payment_vouchers(company_id, updated_at, id);

CREATE TABLE driver_expenses (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  business_date TEXT,
  category TEXT NOT NULL DEFAULT 'fuel',
  description TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  amount_minor INTEGER NOT NULL DEFAULT 0 CHECK (amount_minor >= 0),
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('posted', 'voided')),
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX driver_expenses_company ON driver_expenses(company_id, updated_at, id);

CREATE TABLE driver_settlements (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  driver_name_snapshot TEXT NOT NULL DEFAULT '',
  date_str TEXT NOT NULL,
  expected_syp INTEGER NOT NULL DEFAULT 0,
  handed_syp INTEGER NOT NULL DEFAULT 0 CHECK (handed_syp >= 0),
  variance_syp INTEGER NOT NULL DEFAULT 0,
  expected_usd_cents INTEGER NOT NULL DEFAULT 0,
  handed_usd_cents INTEGER NOT NULL DEFAULT 0 CHECK (handed_usd_cents >= 0),
  variance_usd_cents INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'pending_manager'
    CHECK (status IN ('pending_manager', 'approved', 'disputed', 'superseded')),
  approved_by TEXT,
  notes TEXT,
  approved_at TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX driver_settlements_company ON driver_settlements(company_id, updated_at, id);

CREATE TABLE shop_requests (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  requested_by_driver TEXT NOT NULL,
  driver_name TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  area TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  owner_name TEXT,
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  lat REAL NOT NULL DEFAULT 0,
  lng REAL NOT NULL DEFAULT 0,
  note TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'approved', 'rejected')),
  approved_customer_id TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX shop_requests_company ON shop_requests(company_id, updated_at, id);

CREATE TABLE damaged_quarantine (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  customer_id TEXT,
  invoice_id TEXT,
  base_pieces INTEGER NOT NULL DEFAULT 0 CHECK (base_pieces >= 0),
  currency TEXT NOT NULL DEFAULT 'SYP' CHECK (currency IN ('SYP', 'USD')),
  value_minor INTEGER NOT NULL DEFAULT 0 CHECK (value_minor >= 0),
  reason TEXT,
  status TEXT NOT NULL DEFAULT 'with_driver',
  reviewed_at TEXT,
  reviewed_by TEXT,
  notes TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX damaged_quarantine_company ON damaged_quarantine(company_id, created_at);

CREATE TABLE notifications (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id),
  recipient_user_id TEXT,
  kind TEXT NOT NULL DEFAULT 'system',
  title TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL DEFAULT '',
  entity_type TEXT,
  entity_id TEXT,
  is_read INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX notifications_company ON notifications(company_id, created_at);

-- A point is stored once per driver and point id, however often a device sends it.
CREATE TABLE gps_breadcrumbs (
  id TEXT NOT NULL,
  company_id TEXT NOT NULL REFERENCES companies(id),
  driver_id TEXT NOT NULL,
  lat REAL NOT NULL,
  lng REAL NOT NULL,
  accuracy_m REAL NOT NULL DEFAULT 0,
  speed_kmh REAL NOT NULL DEFAULT 0,
  heading_deg REAL NOT NULL DEFAULT 0,
  battery_pct REAL,
  recorded_at TEXT NOT NULL,
  trip_date TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  PRIMARY KEY (driver_id, id)
);
CREATE INDEX gps_breadcrumbs_day ON gps_breadcrumbs(company_id, driver_id, trip_date, recorded_at);

CREATE TABLE credentials (
  user_id TEXT PRIMARY KEY REFERENCES user_profiles(id) ON DELETE CASCADE,
  password_hash TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);

CREATE TABLE auth_sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES user_profiles(id) ON DELETE CASCADE,
  device_fingerprint TEXT NOT NULL DEFAULT '',
  platform TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  refreshed_at TEXT,
  revoked_at TEXT
);
CREATE INDEX auth_sessions_user ON auth_sessions(user_id);

-- Refresh tokens are kept only as SHA-256 hashes. A used token names its successor, so
-- a retry of a refresh whose answer was lost can be recognised.
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,
  created_ms INTEGER NOT NULL,
  rotated_ms INTEGER,
  successor_hash TEXT
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);

-- One row per applied outbox mutation, written in the mutation's own transaction.
CREATE TABLE applied_mutations (
  mutation_id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL,
  actor_user_id TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  result TEXT NOT NULL DEFAULT '{}',
  applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
)sql";

// Every change of a row moves its updated_at, whoever wrote it; a change of an invoice's
// line or return moves the invoice's, so that a cursored read sees the whole document.
std::string touchTriggers() {
  // Each table named here needs an updated_at column and a rowid, since the trigger text uses
  // both. gps_breadcrumbs has a primary key of two columns but is not declared WITHOUT ROWID, so
  // it qualifies as well. The credentials table has an updated_at too but is not in the list, so
  // its writers must set the time themselves. This list is part of version 1: adding a name
  // changes only databases created afterwards, and a table added by a later version needs its
  // trigger in that version's own script.
  const std::vector<std::string_view> tables = {
      "companies",          "user_profiles",    "product_groups",     "products",
      "customers",          "route_plan_stops", "route_visits",       "invoices",
      "invoice_lines",      "invoice_returns",  "payment_vouchers",   "driver_expenses",
      "driver_settlements", "shop_requests",    "damaged_quarantine", "notifications",
      "gps_breadcrumbs"};
  // Spliced into the triggers as SQL text, so SQLite evaluates it when a trigger fires and not
  // when the schema is built.
  const std::string_view now = kNowSql;
  std::string sql;
  for (const auto& table : tables) {
    // The WHEN guard lets a writer set the time itself. An UPDATE that changes only a name leaves
    // updated_at as it was, so the trigger stamps the row; one that also moves updated_at to
    // another value keeps that value. The inner UPDATE does not start the trigger again, because
    // SQLite leaves recursive triggers off by default. It sets no price column either, so stamping
    // a product adds no row to the price history of version 3, whose trigger watches only the
    // columns it names.
    append(sql, {"CREATE TRIGGER ", table, "_touch AFTER UPDATE ON ", table,
                 " FOR EACH ROW WHEN NEW.updated_at IS OLD.updated_at BEGIN UPDATE ", table,
                 " SET updated_at = ", now, " WHERE rowid = NEW.rowid; END;\n"});
  }
  // Two tables and three events give six triggers, in addition to the ones that stamp the child
  // rows themselves. All three events matter to a reader that follows invoices by updated_at: a
  // line that is added or removed changes the document although no column of the invoice row was
  // written, and without these triggers such a reader would pass the invoice by.
  for (const std::string_view child : {"invoice_lines", "invoice_returns"}) {
    for (const std::string_view event : {"INSERT", "UPDATE", "DELETE"}) {
      // SQLite offers only OLD in a DELETE trigger and only NEW in an INSERT trigger. An UPDATE
      // has both and uses NEW here, so the invoice that the row belongs to after the change is the
      // one stamped.
      const std::string_view row = event == "DELETE" ? "OLD" : "NEW";
      // The table and the event are both part of the name, as in
      // invoice_lines_touch_invoice_DELETE, because trigger names must be unique within a
      // database. An invoice_id that matches no invoice updates no row and raises no error, so
      // removing lines along with their invoice does not fail here.
      append(sql, {"CREATE TRIGGER ", child, "_touch_invoice_", event, " AFTER ", event, " ON ",
                   child, " FOR EACH ROW BEGIN UPDATE invoices SET updated_at = ", now,
                   " WHERE id = ", row, ".invoice_id; END;\n"});
    }
  }
  return sql;
}

// Version 2: the stock ledger. A product's stock is its last count plus the movements
// after it; every product starts with a count of what it holds, and existing products
// are counted as they stand.
constexpr std::string_view kStockLedgerV2 = R"sql(
CREATE TABLE stock_movements (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  reason TEXT NOT NULL CHECK (reason IN ('count', 'sale', 'return', 'void')),
  invoice_id TEXT,
  base_pieces INTEGER NOT NULL DEFAULT 0,
  weight_milli INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now'))
);
CREATE INDEX stock_movements_product ON stock_movements(company_id, product_id, seq);
CREATE INDEX stock_movements_invoice ON stock_movements(invoice_id);
INSERT INTO stock_movements (company_id, product_id, reason, base_pieces, weight_milli)
  SELECT company_id, id, 'count', warehouse_base_pieces, warehouse_weight_milli FROM products;
CREATE TRIGGER products_counted AFTER INSERT ON products FOR EACH ROW BEGIN
  INSERT INTO stock_movements (company_id, product_id, reason, base_pieces, weight_milli)
  VALUES (NEW.company_id, NEW.id, 'count', NEW.warehouse_base_pieces, NEW.warehouse_weight_milli);
END;
CREATE UNIQUE INDEX invoices_number ON invoices(company_id, invoice_number)
  WHERE invoice_number > 0;
)sql";

// Version 3: what the catalogue asked, and at what rate, since when. A driver's stated
// prices are checked against every price a product had (and every rate) within the
// devices' offline window; a change by any path, the table interface included, is
// recorded. What stands now is recorded as standing since the row was made.
//
// A notice for everyone becomes one per user of the company, so that a read mark is the
// reader's own.
constexpr std::string_view kPriceHistoryV3 = R"sql(
CREATE TABLE product_prices (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  base_currency TEXT NOT NULL,
  pieces_per_carton INTEGER NOT NULL,
  carton_price_minor INTEGER NOT NULL,
  piece_price_mode TEXT NOT NULL,
  custom_piece_price_minor INTEGER,
  price_per_kg_minor INTEGER NOT NULL
);
CREATE INDEX product_prices_product ON product_prices(company_id, product_id, valid_from);
INSERT INTO product_prices (company_id, product_id, valid_from, base_currency, pieces_per_carton,
    carton_price_minor, piece_price_mode, custom_piece_price_minor, price_per_kg_minor)
  SELECT company_id, id, created_at, base_currency, pieces_per_carton, carton_price_minor,
    piece_price_mode, custom_piece_price_minor, price_per_kg_minor FROM products;
CREATE TRIGGER products_priced AFTER INSERT ON products FOR EACH ROW BEGIN
  INSERT INTO product_prices (company_id, product_id, valid_from, base_currency,
      pieces_per_carton, carton_price_minor, piece_price_mode, custom_piece_price_minor,
      price_per_kg_minor)
  VALUES (NEW.company_id, NEW.id, strftime('%Y-%m-%dT%H:%M:%fZ','now'), NEW.base_currency,
    NEW.pieces_per_carton, NEW.carton_price_minor, NEW.piece_price_mode,
    NEW.custom_piece_price_minor, NEW.price_per_kg_minor);
END;
CREATE TRIGGER products_repriced AFTER UPDATE OF base_currency, pieces_per_carton,
    carton_price_minor, piece_price_mode, custom_piece_price_minor, price_per_kg_minor
  ON products FOR EACH ROW
  WHEN NEW.base_currency IS NOT OLD.base_currency
    OR NEW.pieces_per_carton IS NOT OLD.pieces_per_carton
    OR NEW.carton_price_minor IS NOT OLD.carton_price_minor
    OR NEW.piece_price_mode IS NOT OLD.piece_price_mode
    OR NEW.custom_piece_price_minor IS NOT OLD.custom_piece_price_minor
    OR NEW.price_per_kg_minor IS NOT OLD.price_per_kg_minor BEGIN
  INSERT INTO product_prices (company_id, product_id, valid_from, base_currency,
      pieces_per_carton, carton_price_minor, piece_price_mode, custom_piece_price_minor,
      price_per_kg_minor)
  VALUES (NEW.company_id, NEW.id, strftime('%Y-%m-%dT%H:%M:%fZ','now'), NEW.base_currency,
    NEW.pieces_per_carton, NEW.carton_price_minor, NEW.piece_price_mode,
    NEW.custom_piece_price_minor, NEW.price_per_kg_minor);
END;

CREATE TABLE exchange_rates (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  rate INTEGER NOT NULL
);
CREATE INDEX exchange_rates_company ON exchange_rates(company_id, valid_from);
INSERT INTO exchange_rates (company_id, valid_from, rate)
  SELECT id, created_at, active_exchange_rate FROM companies;
CREATE TRIGGER companies_rated AFTER INSERT ON companies FOR EACH ROW BEGIN
  INSERT INTO exchange_rates (company_id, valid_from, rate)
  VALUES (NEW.id, strftime('%Y-%m-%dT%H:%M:%fZ','now'), NEW.active_exchange_rate);
END;
CREATE TRIGGER companies_rerated AFTER UPDATE OF active_exchange_rate ON companies FOR EACH ROW
  WHEN NEW.active_exchange_rate IS NOT OLD.active_exchange_rate BEGIN
  INSERT INTO exchange_rates (company_id, valid_from, rate)
  VALUES (NEW.id, strftime('%Y-%m-%dT%H:%M:%fZ','now'), NEW.active_exchange_rate);
END;

INSERT INTO notifications (id, company_id, recipient_user_id, kind, title, body, entity_type,
    entity_id, is_read, created_at, updated_at)
  SELECT n.id || ':' || u.id, n.company_id, u.id, n.kind, n.title, n.body, n.entity_type,
    n.entity_id, n.is_read, n.created_at, n.updated_at
  FROM notifications n JOIN user_profiles u ON u.company_id = n.company_id
  WHERE n.recipient_user_id IS NULL AND u.deleted_at IS NULL;
DELETE FROM notifications WHERE recipient_user_id IS NULL;
)sql";

// The place in the list is the version: the script at index 0 takes a database from version 0 to
// 1, the one at index 2 from 2 to 3. New scripts therefore go at the end. A script that has
// already run on a database is not run there again, so an edit to it would reach new databases
// only and leave the existing ones with a different schema under the same number. Reordering or
// removing a script would make stored version numbers point at the wrong one.
std::vector<std::string> migrations() {
  // The triggers follow the tables in the first script because SQLite refuses a trigger on a table
  // that does not exist yet. The later scripts also carry data over, and on a new database those
  // copies find no rows. Version 2 can fail on old data: its unique index refuses two invoices of
  // one company with the same number above 0, while the default 0 may repeat. Version 3 copies a
  // shared notice to each user not marked deleted before it removes the original, so a company
  // without such users loses the notice.
  return {std::string(kTablesV1) + touchTriggers(), std::string(kStockLedgerV2),
          std::string(kPriceHistoryV3)};
}

}  // namespace

// Counted from the list, so adding a script raises the version with no separate constant to keep
// in step; with the three scripts above it is 3. Each call builds the full SQL text just to count
// it, which is why migrate asks once and keeps the answer.
int latestSchemaVersion() { return static_cast<int>(migrations().size()); }

Result<int> schemaVersion(Database& db) {
  auto version = db.column("PRAGMA user_version");
  if (!version) return version.error();
  // Only a failed query is an error. An answer with no row, or with a value that is not an
  // integer, counts as version 0, the same as a new file.
  if (version.value().empty()) return 0;
  const auto* number = std::get_if<std::int64_t>(&version.value().front());
  return number != nullptr ? static_cast<int>(*number) : 0;
}

// Brings the database to the latest version, one committed step at a time, and does nothing to one
// that is already there. A file at version 1 takes three passes: the first applies the stock
// ledger, the second the price history, and the third finds version 3 and ends the loop. A new
// file takes four.
Result<Ok> migrate(Database& db) {
  // Built once before the loop and used by every pass. Its length and the number in latest come
  // from the same function, so any version below latest is a valid index into it.
  const auto steps = migrations();
  const int latest = latestSchemaVersion();
  // One step per transaction, reading the version inside it, so that two servers
  // starting on one file at once never apply a step twice.
  while (true) {
    // Carries the news that nothing is left to do out of the transaction, whose own result can
    // tell only success from failure. It starts as false on each pass, and just the branch for a
    // current database sets it.
    bool upToDate = false;
    auto applied = inTransaction(db, [&]() -> Result<Ok> {
      // The number is read afresh on each pass and not carried over from the last one, because
      // another server may have applied a step in between. This pass then goes on from wherever
      // the file stands now.
      auto current = schemaVersion(db);
      if (!current) return current.error();
      // A file that a newer server has migrated is refused before anything is changed, since this
      // server does not know what the later scripts did. The check also guards the index below:
      // with three scripts, a file at version 4 would read past the end of the list.
      if (current.value() > latest) {
        return fault(Fault::Internal, "the database has schema version " +
                                          std::to_string(current.value()) +
                                          ", newer than this server's " + std::to_string(latest));
      }
      if (current.value() == latest) {
        // Returning Ok ends the transaction in the ordinary way, with nothing written in it.
        upToDate = true;
        return Ok{};
      }
      // The current version is also the index of the next script: at version 1 this runs steps[1],
      // the stock ledger. The two checks above have left only versions below latest. A script
      // holds many statements and may fail at any of them; the error is returned before the
      // version is raised, so the file is never marked as having a step that did not finish.
      if (auto step = db.exec(steps[static_cast<std::size_t>(current.value())]); !step) {
        return step;
      }
      return db.exec("PRAGMA user_version = " + std::to_string(current.value() + 1));
    });
    // A failed step ends the migration, but the steps before it have been committed and stay. If
    // the script for version 3 fails, the file remains at version 2, and the next call starts
    // again from that script.
    if (!applied) return applied.error();
    // The one successful way out of the loop. Every other successful pass raises the version by
    // one, so the loop ends after at most one pass per script and a last one that finds nothing to
    // do.
    if (upToDate) return Ok{};
  }
}

}  // namespace zelvora::backend::store
