/*
 * Signs a user in from a JSON body and answers with a session, the profile and the company. The
 * request is normalised and validated first, then books a slot with the throttle, which lets the
 * check run at once, puts it off, or refuses it. The check itself verifies the password before it
 * looks at the account's state, portal and company, and starts a session only when all of these
 * pass. A check that was put off travels in the reply as a continuation with its own copy of the
 * request.
 */
#include "backend/functions/auth_login.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend/auth/auth_user.h"
#include "backend/auth/password.h"
#include "backend/functions/function_result.h"
#include "backend/http/json_body.h"
#include "backend/store/accounts.h"
#include "backend/store/catalog.h"
#include "backend/store/table_reader.h"

namespace zelvora::backend::functions {

namespace {

using nlohmann::json;

// One text serves for a wrong password, an unknown name and an ambiguous one, so the answer does
// not tell them apart.
constexpr std::string_view kWrongCredentials =
    "بيانات الدخول غير صحيحة، يرجى التأكد والمحاولة مجدداً.";
constexpr std::string_view kMissingFields = "يرجى إدخال رقم الهاتف أو اسم المستخدم وكلمة المرور.";
constexpr std::string_view kAccountDisabled =
    "تم إيقاف هذا الحساب من قِبل الإدارة. تواصل مع مدير الشركة لإعادة التفعيل.";
constexpr std::string_view kAdminOnCustomerPortal =
    "حسابات الإدارة لا تدخل من هذا التطبيق، استخدم بوابة الإدارة.";
constexpr std::string_view kNotAnAdministrator =
    "هذا الحساب لا يملك صلاحية الدخول إلى بوابة الإدارة.";
constexpr std::string_view kCompanyUnavailable =
    "تعذّر العثور على بيانات الشركة المرتبطة بهذا الحساب.";
constexpr std::string_view kServerFailure =
    "تعذر إتمام تسجيل الدخول على الخادم، يرجى المحاولة لاحقاً.";
constexpr std::string_view kTooManyAttempts =
    "محاولات دخول كثيرة متتالية، يرجى الانتظار قليلاً ثم المحاولة مجدداً.";

constexpr std::size_t kMaxIdentifierLength = 200;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMaxDeviceFieldLength = 200;

// Holds its own strings rather than views into the request, because a delayed check uses a copy
// after authLogin has returned.
struct LoginRequest {
  std::string identifier;  // normalised
  std::string address;     // the client's, which the throttle counts apart
  std::string password;
  std::string portal;
  auth::DeviceInfo device;
};

// Missing and non-string values both give an empty text, and longer ones are cut to maxLength
// bytes instead of being refused.
std::string textField(const json& body, const char* key, std::size_t maxLength) {
  if (!body.contains(key) || !body[key].is_string()) return {};
  return body[key].get<std::string>().substr(0, maxLength);
}

bool isAdministrator(const std::string& role) {
  return role == "sub_admin" || role == "super_admin";
}

http::Response serverFailure() { return functionError(500, "SERVER_ERROR", kServerFailure); }

// Further attempts would wait longer than anyone should hold a connection for.
http::Response tooManyAttempts(std::int64_t retryAfterMs) {
  auto response = functionError(429, "TOO_MANY_ATTEMPTS", kTooManyAttempts);
  // Rounds up to whole seconds and sends at least 1: 1 ms gives 1, 1001 ms gives 2, and 0 is
  // raised to 1.
  response.setHeader("Retry-After",
                     std::to_string(std::max<std::int64_t>(1, (retryAfterMs + 999) / 1000)));
  return response;
}

// The attempt's booking counts from here on, whatever the check finds.
http::Reply signIn(const LoginRequest& login, auth::ThrottleBooking& booking, store::Database& db,
                   auth::AuthContext& context) {
  booking.checked();
  auto candidates = store::findLoginCandidates(db, login.identifier);
  if (!candidates) return serverFailure();
  // A missing or ambiguous account still costs one hash check, like a wrong password.
  const bool single = candidates.value().size() == 1;
  const std::string& hash =
      single ? candidates.value().front().passwordHash : auth::decoyPasswordHash();
  // The password is verified before the count is considered; with the operands swapped, a missing
  // account would skip the hash and answer sooner.
  if (!auth::verifyPassword(login.password, hash) || !single) {
    http::Reply refused(functionError(401, "INVALID_CREDENTIALS", kWrongCredentials));
    // This reply has no continuation, so the delay holds back a finished answer, unlike in
    // authLogin, where it comes before the check.
    refused.delay = context.signInFailureDelay;
    return refused;
  }
  // The throttle is told as soon as the password proves right, so a refusal further down for a
  // disabled account or the wrong portal does not count as a failed guess.
  context.throttle->succeeded(login.identifier, login.address);

  auto user = store::findUser(db, candidates.value().front().userId);
  // Either the lookup failed or the account found a moment ago has no row; both are reported as a
  // server failure.
  if (!user || !user.value()) return serverFailure();
  const auto& account = *user.value();
  // Only a caller who has given the right password gets this far, so the state of an account is
  // not revealed to others.
  if (!account.isActive) return functionError(403, "ACCOUNT_DISABLED", kAccountDisabled);
  const bool administrator = isAdministrator(account.role);
  if (login.portal == "customer" && administrator) {
    return functionError(403, "PORTAL_NOT_ALLOWED", kAdminOnCustomerPortal);
  }
  if (login.portal == "admin" && !administrator) {
    return functionError(403, "PORTAL_NOT_ALLOWED", kNotAnAdministrator);
  }
  json company = nullptr;
  if (!account.companyId.empty()) {
    auto row = store::readRowById(db, *store::findTable("companies"), account.companyId);
    if (!row) return serverFailure();
    // A company marked as deleted is left null, the same as having none. Administrators may go on
    // without a company, everyone else is refused below.
    if (row.value() && (*row.value())["deleted_at"].is_null()) company = *row.value();
  }
  if (company.is_null() && !administrator) {
    return functionError(403, "COMPANY_UNAVAILABLE", kCompanyUnavailable);
  }
  auto profile = store::readRowById(db, *store::findTable("user_profiles"), account.id);
  if (!profile || !profile.value()) return serverFailure();
  // Starting the session comes after the checks and reads, so a sign-in refused above leaves no
  // session behind.
  auto tokens = context.sessions.start(db, account, login.device);
  if (!tokens) return serverFailure();
  return http::jsonResponse(
      200, {{"ok", true},
            {"session", auth::sessionJson(tokens.value(), *profile.value(), context.nowSeconds())},
            {"user", *profile.value()},
            {"company", company}});
}

}  // namespace

std::string normalizedIdentifier(std::string_view identifier) {
  std::string out;
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    const auto byte = static_cast<unsigned char>(identifier[i]);
    // At the last byte the lookahead is 0, which falls in neither digit range, so the text is
    // never read past its end.
    const auto next = i + 1 < identifier.size() ? static_cast<unsigned char>(identifier[i + 1]) : 0;
    // These digits take two bytes in UTF-8 and the second one carries the value: 0xD9 0xA3 becomes
    // '3', and the extra step skips the byte already used.
    if (byte == 0xD9 && next >= 0xA0 && next <= 0xA9) {  // U+0660..U+0669
      out.push_back(static_cast<char>('0' + (next - 0xA0)));
      ++i;
    } else if (byte == 0xDB && next >= 0xB0 && next <= 0xB9) {  // U+06F0..U+06F9
      out.push_back(static_cast<char>('0' + (next - 0xB0)));
      ++i;
    } else {
      // std::tolower needs a value in the unsigned char range, which is why the byte was converted
      // before.
      out.push_back(static_cast<char>(std::tolower(byte)));
    }
  }
  const auto first = out.find_first_not_of(" \t\r\n");
  // Text made only of blanks has to leave here, since the subtraction below needs a valid start.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

http::Reply authLogin(const http::Request& request, store::Database& db,
                      auth::AuthContext& context) {
  const auto body = http::parseJsonBody(request.body);
  if (body.is_discarded() || !body.is_object()) {
    return functionError(400, "INVALID_REQUEST", kMissingFields);
  }
  LoginRequest login;
  login.identifier = body.contains("identifier") && body["identifier"].is_string()
                         ? normalizedIdentifier(body["identifier"].get<std::string>())
                         : std::string();
  // The password is taken whole and refused below when too long; cutting it like the device fields
  // would verify a different password from the one sent.
  login.password = body.contains("password") && body["password"].is_string()
                       ? body["password"].get<std::string>()
                       : std::string();
  // An absent portal means "customer", but one that is present and not a string becomes empty and
  // is refused. Sixteen bytes exceed both accepted names, so cutting cannot turn a longer text
  // into a valid one.
  login.portal = body.contains("portal") ? textField(body, "portal", 16) : "customer";
  login.device = {textField(body, "device_fingerprint", kMaxDeviceFieldLength),
                  textField(body, "platform", kMaxDeviceFieldLength),
                  textField(body, "app_version", kMaxDeviceFieldLength)};
  // Malformed requests are turned away before the throttle is asked, so they take up no slot. The
  // identifier's length is measured in bytes after normalising.
  if (login.identifier.empty() || login.password.empty() ||
      login.identifier.size() > kMaxIdentifierLength ||
      login.password.size() > kMaxPasswordLength ||
      (login.portal != "customer" && login.portal != "admin")) {
    return functionError(400, "INVALID_REQUEST", kMissingFields);
  }
  login.address = request.peer;
  auto booked = context.throttle->reserve(login.identifier, login.address, context.nowMs());
  if (!booked.booking) return tooManyAttempts(booked.retryAfterMs);
  // Shared ownership lets the continuation keep the booking alive after this function returns.
  std::shared_ptr<auth::ThrottleBooking> booking = std::move(booked.booking);
  if (booking->waitMs() == 0) return signIn(login, *booking, db, context);
  // Waits on the network side, then checks on a worker, so waiting holds no worker. Should
  // the client leave meanwhile, the continuation is dropped and the booking with it.
  http::Reply later;
  later.delay = std::chrono::milliseconds(booking->waitMs());
  // The continuation works on the database handed to it when it runs and does not keep db. The
  // context is captured by reference and must outlive the reply.
  later.then = [login, booking, &context](store::Database& laterDb) {
    return signIn(login, *booking, laterDb, context);
  };
  return later;
}

}  // namespace zelvora::backend::functions
