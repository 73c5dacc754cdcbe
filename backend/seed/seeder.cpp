/*
 * Creates a company and stores it with its accounts, either full of demo data or with a manager
 * alone. Both entry points follow the same path inside one transaction: find a free ordinal, build
 * the company in memory, insert its rows, then store the password hashes. They return the accounts
 * with their passwords in clear text, while the credentials receive the hash. An error at any step
 * ends the work and goes back to the caller.
 */
#include "backend/seed/seeder.h"

#include <functional>

#include "backend/auth/password.h"
#include "backend/core/crypto.h"
#include "backend/store/accounts.h"
#include "backend/store/catalog.h"
#include "backend/store/table_writer.h"
#include "backend/store/values.h"

namespace zelvora::backend::seed {

namespace {

// The first ordinal none of whose user names is taken.
Result<int> freeOrdinal(store::Database& db,
                        const std::function<std::vector<std::string>(int)>& usernames) {
  // The loop ends at the first free ordinal or on a database error. One taken name rules out the
  // whole ordinal: if just "driver2b" exists, 2 is skipped. Gaps are reused, so with 1 and 3 taken
  // the result is 2. Case is ignored, and profiles marked as deleted still count as taken.
  for (int ordinal = 1;; ++ordinal) {
    bool taken = false;
    for (const auto& name : usernames(ordinal)) {
      auto found =
          db.column("SELECT 1 FROM user_profiles WHERE username = ?1 COLLATE NOCASE", {name});
      if (!found) return found.error();
      taken = taken || !found.value().empty();
    }
    if (!taken) return ordinal;
  }
}

// Inserts the company's rows and sets its accounts' passwords.
Result<Ok> insertCompany(store::Database& db, const DemoCompany& company) {
  // Rows go in one by one in the order given, so a company must list a row before the rows that
  // refer to it.
  for (const auto& [tableName, row] : company.rows) {
    const auto* table = store::findAnyTable(tableName);
    auto values = store::columnValuesOf(*table, row);
    if (!values) return values.error();
    if (auto inserted = store::insertRows(db, *table, {values.value()}, {}); !inserted) {
      return inserted.error();
    }
  }
  // Passwords come after the rows because credentials are stored against user ids that the
  // profiles have just introduced.
  for (const auto& account : company.accounts) {
    auto hash = auth::hashPassword(account.password);
    if (!hash) return hash.error();
    if (auto stored = store::setPassword(db, account.userId, hash.value()); !stored) {
      return stored.error();
    }
  }
  return Ok{};
}

// Has the same shape as demoUsernames, so freeOrdinal can work with either.
std::vector<std::string> ownerUsernames(int ordinal) { return {"owner" + std::to_string(ordinal)}; }

// The company row comes before the manager's profile, which carries the company's id. The account
// repeats the profile's id so that insertCompany can attach the password to it.
DemoCompany makeEmptyCompany(int ordinal, const std::string& password, std::int64_t nowMs) {
  const std::string companyId = newUuidV7(nowMs);
  const std::string managerId = newUuidV7(nowMs);
  const std::string username = ownerUsernames(ordinal).front();
  DemoCompany out;
  out.accounts.push_back({"manager", username, password, managerId});
  out.rows.push_back({"companies",
                      {{"id", companyId},
                       {"name", "شركة الانطلاق " + std::to_string(ordinal)},
                       {"code", "ZV-NEW-" + std::to_string(ordinal)},
                       {"manager_name", "مدير الشركة"},
                       {"default_currency", "SYP"},
                       {"active_exchange_rate", 11500},
                       {"allow_manager_create_drivers", true},
                       {"syp_treasury", 0},
                       {"usd_treasury_cents", 0}}});
  out.rows.push_back({"user_profiles",
                      {{"id", managerId},
                       {"company_id", companyId},
                       {"role", "manager"},
                       {"full_name", "مدير الشركة"},
                       {"username", username},
                       {"is_active", true}}});
  return out;
}

}  // namespace

Result<std::vector<DemoAccount>> seedDemoCompany(store::Database& db,
                                                 const std::optional<std::string>& password,
                                                 std::int64_t nowMs) {
  return store::inTransaction(db, [&]() -> Result<std::vector<DemoAccount>> {
    auto ordinal = freeOrdinal(db, demoUsernames);
    if (!ordinal) return ordinal.error();
    DemoInputs inputs;
    inputs.ordinal = ordinal.value();
    inputs.nowMs = nowMs;
    inputs.newId = [nowMs] { return newUuidV7(nowMs); };
    // A given password is used for every call; without one, each call draws a new one. The
    // reference to the parameter is good for as long as this function runs.
    inputs.newPassword = [&password] { return password ? *password : auth::randomPassword(10); };
    // One draw fills the upper half and the other the lower: draws of 1 and 5 give 4294967301. The
    // cast must come before the shift, since shifting a 32-bit value by 32 is undefined.
    inputs.seed = (static_cast<std::uint64_t>(randomBelow(1U << 31)) << 32) | randomBelow(1U << 31);
    const auto demo = makeDemoCompany(inputs);
    if (auto stored = insertCompany(db, demo); !stored) return stored.error();
    // Callers must take the passwords from here, as they cannot be read back from the stored
    // hashes.
    return demo.accounts;
  });
}

Result<std::vector<DemoAccount>> seedEmptyCompany(store::Database& db,
                                                  const std::optional<std::string>& password,
                                                  std::int64_t nowMs) {
  return store::inTransaction(db, [&]() -> Result<std::vector<DemoAccount>> {
    auto ordinal = freeOrdinal(db, ownerUsernames);
    if (!ordinal) return ordinal.error();
    const auto company =
        makeEmptyCompany(ordinal.value(), password ? *password : auth::randomPassword(10), nowMs);
    if (auto stored = insertCompany(db, company); !stored) return stored.error();
    return company.accounts;
  });
}

}  // namespace zelvora::backend::seed
