#include "backend/seed/seeder.h"

#include "backend/auth/password.h"
#include "backend/core/crypto.h"
#include "backend/store/accounts.h"
#include "backend/store/catalog.h"
#include "backend/store/table_writer.h"
#include "backend/store/values.h"

namespace zelvora::backend::seed {

namespace {

// The first ordinal none of whose user names is taken.
Result<int> freeOrdinal(store::Database& db) {
  for (int ordinal = 1;; ++ordinal) {
    bool taken = false;
    for (const auto& name : demoUsernames(ordinal)) {
      auto found =
          db.column("SELECT 1 FROM user_profiles WHERE username = ?1 COLLATE NOCASE", {name});
      if (!found) return found.error();
      taken = taken || !found.value().empty();
    }
    if (!taken) return ordinal;
  }
}

}  // namespace

Result<std::vector<DemoAccount>> seedDemoCompany(store::Database& db,
                                                 const std::optional<std::string>& password,
                                                 std::int64_t nowMs) {
  return store::inTransaction(db, [&]() -> Result<std::vector<DemoAccount>> {
    auto ordinal = freeOrdinal(db);
    if (!ordinal) return ordinal.error();
    DemoInputs inputs;
    inputs.ordinal = ordinal.value();
    inputs.nowMs = nowMs;
    inputs.newId = [nowMs] { return newUuidV7(nowMs); };
    inputs.newPassword = [&password] { return password ? *password : auth::randomPassword(10); };
    inputs.seed = (static_cast<std::uint64_t>(randomBelow(1U << 31)) << 32) | randomBelow(1U << 31);
    const auto demo = makeDemoCompany(inputs);
    for (const auto& [tableName, row] : demo.rows) {
      const auto* table = store::findAnyTable(tableName);
      auto values = store::columnValuesOf(*table, row);
      if (!values) return values.error();
      if (auto inserted = store::insertRows(db, *table, {values.value()}, {}); !inserted) {
        return inserted.error();
      }
    }
    for (const auto& account : demo.accounts) {
      auto hash = auth::hashPassword(account.password);
      if (!hash) return hash.error();
      if (auto stored = store::setPassword(db, account.userId, hash.value()); !stored) {
        return stored.error();
      }
    }
    return demo.accounts;
  });
}

}  // namespace zelvora::backend::seed
