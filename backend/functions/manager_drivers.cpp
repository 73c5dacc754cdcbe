/*
 * Lets a company's manager create driver accounts and change them. A request passes sign-in, body
 * parsing and the manager check in that order, and then goes by its action to creation or update.
 * Both work with the company id of the signed-in principal, take the settable columns from one
 * shared list and answer with the row read back from the database. Database faults inside those
 * two become a plain 500 without details.
 */
#include "backend/functions/manager_drivers.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "backend/auth/password.h"
#include "backend/auth/principal.h"
#include "backend/core/crypto.h"
#include "backend/functions/function_result.h"
#include "backend/http/json_body.h"
#include "backend/mutations/field_specs.h"
#include "backend/store/accounts.h"
#include "backend/store/back_office_store.h"
#include "backend/store/catalog.h"
#include "backend/store/ledger_store.h"
#include "backend/store/table_reader.h"

namespace zelvora::backend::functions {

namespace {

using nlohmann::json;

// The limits below are compared with std::string sizes, so they count bytes: a letter that takes
// two bytes in UTF-8 counts twice.
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMaxUsernameLength = 64;

constexpr std::string_view kServerFailure = "تعذر إتمام العملية على الخادم.";

http::Response serverFailure() { return functionError(500, "SERVER_ERROR", kServerFailure); }

// The permission fields a manager may set, under their column names.
const std::vector<mutations::FieldSpec>& permissionFields() {
  using mutations::FieldType;
  // These are the columns assignmentsFrom is asked to fill from the body. The role, user name and
  // company are left out, so a column added here becomes settable by managers in both create and
  // update.
  static const std::vector<mutations::FieldSpec> fields = {
      {"full_name", "full_name", FieldType::Text},
      {"vehicle_name", "vehicle_name", FieldType::OptionalText},
      {"is_active", "is_active", FieldType::Flag},
      {"can_override_price", "can_override_price", FieldType::Flag},
      {"max_override_percent", "max_override_percent", FieldType::OptionalReal},
      {"can_add_customers", "can_add_customers", FieldType::Flag},
      {"can_update_shop_gps", "can_update_shop_gps", FieldType::Flag},
      {"can_collect_debt_only", "can_collect_debt_only", FieldType::Flag},
  };
  return fields;
}

// Cuts white space at both ends and keeps it inside: for " a b " the first kept index is 1 and the
// last is 3, so 3 characters remain. Text of white space alone gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts 3 to 64 bytes of letters, digits, dot, underscore and hyphen. The cast matters because
// std::isalnum is undefined for negative char values, which UTF-8 bytes can be.
bool validUsername(const std::string& name) {
  if (name.size() < 3 || name.size() > kMaxUsernameLength) return false;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}

// Reads the row again so that the answer shows what was stored, not what was sent. A row that
// cannot be found at this point counts as a server failure.
http::Response driverAnswer(store::Database& db, const std::string& driverId) {
  auto row = store::readRowById(db, *store::findTable("user_profiles"), driverId);
  if (!row || !row.value()) return serverFailure();
  return http::jsonResponse(200, {{"ok", true}, {"driver", *row.value()}});
}

Result<bool> companyAllowsCreation(store::Database& db, const std::string& companyId) {
  auto allowed =
      db.column("SELECT allow_manager_create_drivers FROM companies WHERE id = ?", {companyId});
  if (!allowed) return allowed.error();
  // No company row, a NULL and a value that is not an integer all count as "not allowed"; a failed
  // query is passed on as an error instead.
  const auto* flag =
      allowed.value().empty() ? nullptr : std::get_if<std::int64_t>(&allowed.value().front());
  return flag != nullptr && *flag != 0;
}

// Checks the company's switch, then the input, then hashes and writes, so a refused request leaves
// the tables untouched.
http::Response createDriver(const json& body, store::Database& db, const auth::Principal& principal,
                            std::int64_t nowMs) {
  auto allowed = companyAllowsCreation(db, principal.companyId);
  if (!allowed) return serverFailure();
  if (!allowed.value()) {
    return functionError(403, "DRIVER_CREATION_DISABLED",
                         "إنشاء حسابات المندوبين من قبل المدير غير مفعّل لهذه الشركة.");
  }
  const mutations::Payload p(body);
  // Absent text becomes empty and so fails the length checks below. The password is not trimmed,
  // so spaces at its ends are part of it.
  const auto fullName = trimmed(p.text("full_name").value_or(""));
  const auto username = trimmed(p.text("username").value_or(""));
  const auto password = p.text("password").value_or("");
  if (fullName.size() < 2 || !validUsername(username) || password.size() < kMinPasswordLength ||
      password.size() > kMaxPasswordLength) {
    return functionError(400, "VALIDATION_ERROR",
                         "يرجى إدخال اسم المندوب واسم مستخدم صالح وكلمة مرور من 6 أحرف على الأقل.");
  }
  auto fields = mutations::assignmentsFrom(p, permissionFields());
  if (!fields) return functionError(400, "VALIDATION_ERROR", "قيم الصلاحيات غير صالحة.");
  // Hashing is done before the transaction opens, so its cost does not lengthen the time the
  // transaction is held.
  auto hash = auth::hashPassword(password);
  if (!hash) return serverFailure();
  const std::string id = newUuidV7(nowMs);
  store::Assignments values = fields.value();
  // The shared field list also yields full_name as it was sent. That entry is removed and the
  // trimmed one added, so the column does not appear twice in the insert.
  std::erase_if(values, [](const auto& v) { return v.first == "full_name"; });
  // The role is set here and not read from the body, so this path creates drivers and no other
  // kind of account.
  values.emplace_back("role", std::string("driver"));
  values.emplace_back("full_name", fullName);
  values.emplace_back("username", username);
  // The name check, the row and the password share one transaction. The lambda returns false for a
  // taken name and an error for a failed step, which lets the code after it tell a 409 from a 500.
  auto created = store::inTransaction(db, [&]() -> Result<bool> {
    auto taken = store::findLoginCandidates(db, username);
    if (!taken) return taken.error();
    if (!taken.value().empty()) return false;
    auto inserted = store::insertRow(db, "user_profiles", principal.companyId, id, values);
    if (!inserted) return inserted.error();
    if (auto stored = store::setPassword(db, id, hash.value()); !stored) return stored.error();
    return true;
  });
  // Two managers taking one name at once: the unique index decides.
  if (!created && faultOf(created.error()) != Fault::UniqueViolation) return serverFailure();
  // The one error that can still be here is the unique violation. Turning it into false gives it
  // the same 409 as a name found by the lookup.
  if (!created) created = false;
  if (!created.value()) {
    return functionError(409, "USERNAME_TAKEN", "اسم المستخدم مستخدم مسبقاً، يرجى اختيار اسم آخر.");
  }
  return driverAnswer(db, id);
}

http::Response updateDriver(const json& body, store::Database& db,
                            const auth::Principal& principal) {
  const mutations::Payload p(body);
  const auto driverId = p.text("driver_id").value_or("");
  auto driver = store::findUser(db, principal.companyId, driverId);
  if (!driver) return serverFailure();
  // An id not found in the caller's company and a user who is no driver get the same 404, so
  // managers cannot be edited through this action.
  if (!driver.value() || driver.value()->role != "driver") {
    return functionError(404, "DRIVER_NOT_FOUND", "لم يتم العثور على المندوب.");
  }
  auto fields = mutations::assignmentsFrom(p, permissionFields());
  if (!fields) return functionError(400, "VALIDATION_ERROR", "قيم الصلاحيات غير صالحة.");
  auto updated =
      store::updateRow(db, "user_profiles", principal.companyId, driverId, fields.value());
  if (!updated) return serverFailure();
  return driverAnswer(db, driverId);
}

}  // namespace

http::Response managerDrivers(const http::Request& request, store::Database& db,
                              auth::AuthContext& context) {
  auto principal = auth::authenticate(db, request, context.publishableKey,
                                      context.sessions.secret(), context.nowSeconds());
  if (!principal || !principal.value()) {
    // A fault during authentication and a missing principal both end in this 401.
    return functionError(401, "UNAUTHORIZED", "يرجى تسجيل الدخول من جديد.");
  }
  const auto body = http::parseJsonBody(request.body);
  // The parser reports bad input as a discarded value, not by throwing. Arrays and plain values
  // are refused here too, since the code below reads named members.
  if (body.is_discarded() || !body.is_object()) {
    return functionError(400, "INVALID_REQUEST", "طلب غير صالح.");
  }
  const auto& caller = *principal.value();
  const mutations::Payload p(body);
  // The body must name the caller's own company, but the value is just compared: later steps use
  // caller.companyId.
  if (!caller.isManager() || !caller.isActive ||
      p.text("company_id").value_or("") != caller.companyId) {
    return functionError(403, "FORBIDDEN", "هذه العملية متاحة لمدير الشركة فقط.");
  }
  const auto action = p.text("action").value_or("");
  if (action == "create") return createDriver(body, db, caller, context.nowMs());
  if (action == "update") return updateDriver(body, db, caller);
  return functionError(400, "INVALID_ACTION", "إجراء غير معروف.");
}

}  // namespace zelvora::backend::functions
