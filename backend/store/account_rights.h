#pragma once

// What each account of the database may do, in words, for the people trying the demo:
// `make run` prints it beside each sign-in.

#include <optional>
#include <string>
#include <vector>

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

struct AccountRights {
  std::string username;
  std::string role;
  bool canOverridePrice = false;
  std::optional<double> maxOverridePercent;
  bool canAddCustomers = true;
  bool canUpdateShopGps = true;
  bool canCollect = false;  // the column can_collect_debt_only
};

// "may collect payments; may not override prices; ...", a driver's rights as the client reads
// them; a manager may do everything.
std::string describeRights(const AccountRights& rights);

// The active accounts of every company, by user name.
Result<std::vector<AccountRights>> activeAccountRights(Database& db);

}  // namespace zelvora::backend::store
