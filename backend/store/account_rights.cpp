/*
 * Reads the active accounts from the database and turns an account's flags into one English
 * sentence. activeAccountRights maps the columns to a struct, and describeRights works on that
 * struct alone, so the wording can be tested without a database. An empty override cap means no
 * limit, while a cap of 0 means no overriding, and both functions depend on that difference.
 */
#include "backend/store/account_rights.h"

#include <cmath>
#include <sstream>

namespace zelvora::backend::store {

namespace {

// Going through an integer keeps large whole values out of exponent form, where 1000000 would
// print as 1e+06. Other values get the stream's default six significant digits.
std::string percentText(double percent) {
  std::ostringstream out;
  // Whole percents as such, others with their decimals: 10, 12.5.
  if (std::floor(percent) == percent) {
    out << static_cast<long long>(percent);
  } else {
    out << percent;
  }
  return out.str();
}

}  // namespace

std::string describeRights(const AccountRights& rights) {
  // Every role other than "driver" gets this sentence, and its flags are ignored.
  if (rights.role != "driver") {
    return "manages the company: catalogue, shops, routes, drivers, invoices and settlements";
  }
  std::string out = rights.canCollect ? "may collect payments" : "may not collect payments";
  // A cap of 0 % leaves no override at all, as on the device.
  const bool overrides =
      rights.canOverridePrice && (!rights.maxOverridePercent || *rights.maxOverridePercent > 0);
  if (!overrides) {
    out += "; may not override prices";
  } else if (!rights.maxOverridePercent) {
    out += "; may override prices";
  } else {
    out += "; may override prices by up to " + percentText(*rights.maxOverridePercent) + "%";
  }
  out += rights.canAddCustomers ? "; may propose new shops" : "; may not propose new shops";
  out += rights.canUpdateShopGps ? "; may move shops on the map" : "; may not move shops";
  return out;
}

Result<std::vector<AccountRights>> activeAccountRights(Database& db) {
  auto statement = db.prepare(
      "SELECT username, role, can_override_price, max_override_percent, can_add_customers,"
      " can_update_shop_gps, can_collect_debt_only FROM user_profiles"
      " WHERE is_active = 1 AND deleted_at IS NULL ORDER BY username");
  if (!statement) return statement.error();
  std::vector<AccountRights> out;
  for (;;) {
    auto row = statement.value().step();
    if (!row) return row.error();
    if (!row.value()) break;
    const auto& s = statement.value();
    AccountRights rights;
    rights.username = s.text(0);
    rights.role = s.text(1);
    rights.canOverridePrice = s.integer(2) != 0;
    // NULL leaves the cap empty, which describeRights reads as overriding without a limit.
    if (!s.isNull(3)) {
      // SQLite can return a number as an integer or as a real, so both are accepted: 10 may arrive
      // as either, 12.5 as a real.
      const auto value = s.column(3);
      if (const auto* real = std::get_if<double>(&value)) rights.maxOverridePercent = *real;
      if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        rights.maxOverridePercent = static_cast<double>(*whole);
      }
    }
    rights.canAddCustomers = s.integer(4) != 0;
    rights.canUpdateShopGps = s.integer(5) != 0;
    rights.canCollect = s.integer(6) != 0;
    out.push_back(std::move(rights));
  }
  return out;
}

}  // namespace zelvora::backend::store
