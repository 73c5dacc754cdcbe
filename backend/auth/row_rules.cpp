/*
 * Decides which rows a user may read or update, and which columns may be written. readScope builds
 * a row filter that starts from the user's company and is narrowed for drivers; writeScope
 * tightens that same filter for updates. checkWrite looks at the user, the table and the column
 * names but not at rows, so a direct update needs both its approval and the writeScope filter. An
 * unknown role or an empty company gets no rows and no writes.
 */
#include "backend/auth/row_rules.h"

#include <algorithm>
#include <string_view>

#include "backend/core/fault.h"

namespace zelvora::backend::auth {

namespace {

using store::Comparison;
using store::Condition;
using store::TableDef;

Condition isNull(const TableDef& table, std::string_view column) {
  return Condition{table.column(column), Comparison::IsNull, {}, false};
}

// Tables whose rows belong to one driver, by the column naming that driver.
std::string_view ownerColumn(std::string_view table) {
  // A table whose rows belong to single drivers must be named in this function; otherwise
  // readScope shows drivers all of its rows in the company.
  if (table == "payment_vouchers") return "collected_by_user_id";
  if (table == "shop_requests") return "requested_by_driver";
  for (const std::string_view owned :
       {"route_plan_stops", "route_visits", "invoices", "driver_expenses", "driver_settlements",
        "damaged_quarantine", "gps_breadcrumbs"}) {
    if (table == owned) return "driver_id";
  }
  return {};
}

struct Grant {
  std::string_view table;
  // When false, drivers may use the grant too, as with notifications.
  bool managersOnly;
  // An empty list forbids that kind of write altogether, as with inserting companies.
  std::vector<std::string_view> insert;
  std::vector<std::string_view> update;
};

// Stock, balances and treasuries are absent: they change only through the procedures
// that keep them equal to the documents behind them. A customer's currency is fixed once
// created for the same reason.
const std::vector<Grant>& grants() {
  // id and company_id stand in insert lists only, so an update can't move a row to another
  // company.
  static const std::vector<Grant> table = {
      {"product_groups",
       true,
       {"id", "company_id", "name", "sort_order", "deleted_at"},
       {"name", "sort_order", "deleted_at"}},
      {"products",
       true,
       {"id", "company_id", "group_id", "name", "sku", "sale_mode", "pieces_per_carton",
        "base_currency", "carton_price_minor", "piece_price_mode", "custom_piece_price_minor",
        "price_per_kg_minor", "package_weight_milli", "is_active", "deleted_at"},
       {"group_id", "name", "sku", "sale_mode", "pieces_per_carton", "base_currency",
        "carton_price_minor", "piece_price_mode", "custom_piece_price_minor", "price_per_kg_minor",
        "package_weight_milli", "is_active", "deleted_at"}},
      {"customers",
       true,
       {"id", "company_id", "name", "owner_name", "area", "phone", "currency", "credit_limit_minor",
        "lat", "lng", "assigned_driver_id", "visit_days", "sort_order", "notes", "is_active",
        "deleted_at"},
       {"name", "owner_name", "area", "phone", "credit_limit_minor", "lat", "lng",
        "assigned_driver_id", "visit_days", "sort_order", "notes", "is_active", "deleted_at"}},
      {"companies",
       true,
       {},
       {"name", "code", "manager_name", "phone", "address", "logo_url", "invoice_footer_note",
        "default_currency", "active_exchange_rate"}},
      {"notifications", false, {}, {"is_read"}},
  };
  return table;
}

Error permissionDenied(const TableDef& table) {
  return fault(Fault::Forbidden, "permission denied for table " + std::string(table.name));
}

}  // namespace

store::Where readScope(const Principal& principal, const TableDef& table) {
  store::Where where;
  // Such a user gets an empty result, not an error. isActive plays no part in reading.
  if ((!principal.isManager() && !principal.isDriver()) || principal.companyId.empty()) {
    where.nothing = true;
    return where;
  }
  // A company's row is found by its own id rather than by company_id, and no narrower rule applies
  // to it.
  if (table.name == "companies") {
    where.require(store::equals(table, "id", principal.companyId));
    return where;
  }
  where.require(store::equals(table, "company_id", principal.companyId));
  // Conditions inside a group are alternatives, and the group must hold together with the required
  // ones. The rule binds managers too, so it has to come before their early return.
  if (table.name == "notifications") {
    where.groups.push_back({isNull(table, "recipient_user_id"),
                            store::equals(table, "recipient_user_id", principal.userId)});
  }
  if (principal.isManager()) return where;

  // A null and an empty assigned_driver_id both count as unassigned. Tables that match no branch,
  // such as product_groups, stay open to drivers across the company.
  if (table.name == "user_profiles") {
    where.groups.push_back(
        {store::equals(table, "id", principal.userId), store::equals(table, "role", "manager")});
  } else if (table.name == "products") {
    where.require(Condition{table.column("is_active"), Comparison::IsTrue, {}, false});
  } else if (table.name == "customers") {
    where.groups.push_back({store::equals(table, "assigned_driver_id", principal.userId),
                            store::equals(table, "assigned_driver_id", ""),
                            isNull(table, "assigned_driver_id")});
  } else if (const auto owner = ownerColumn(table.name); !owner.empty()) {
    where.require(store::equals(table, owner, principal.userId));
  }
  return where;
}

store::Where writeScope(const Principal& principal, const TableDef& table) {
  store::Where where = readScope(principal, table);
  // Both the read filter and this condition must hold, which reduces notifications for everyone or
  // for the principal to those for the principal alone.
  if (table.name == "notifications") {
    where.require(store::equals(table, "recipient_user_id", principal.userId));
  }
  return where;
}

Result<Ok> checkWrite(const Principal& principal, const TableDef& table, WriteKind kind,
                      const std::vector<const store::ColumnDef*>& columns) {
  if (!principal.isActive || principal.companyId.empty() ||
      (!principal.isManager() && !principal.isDriver())) {
    return permissionDenied(table);
  }
  const auto& all = grants();
  const auto grant =
      std::find_if(all.begin(), all.end(), [&](const Grant& g) { return g.table == table.name; });
  if (grant == all.end() || (grant->managersOnly && !principal.isManager())) {
    return permissionDenied(table);
  }
  const auto& allowed = kind == WriteKind::Insert ? grant->insert : grant->update;
  if (allowed.empty()) return permissionDenied(table);
  // One column outside the list refuses the whole write: a manager updating a customer's name and
  // currency is refused because of currency, though an insert may set both.
  for (const auto* column : columns) {
    if (std::find(allowed.begin(), allowed.end(), column->name) == allowed.end()) {
      return permissionDenied(table);
    }
  }
  return Ok{};
}

}  // namespace zelvora::backend::auth
