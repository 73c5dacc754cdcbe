/*
 * Routes a request to an edge function by its name and checks the method first, so the two
 * functions run for POST alone. The same database and sign-in context are handed through.
 */
#include "backend/functions/functions_api.h"

#include "backend/functions/auth_login.h"
#include "backend/functions/function_result.h"
#include "backend/functions/manager_drivers.h"

namespace zelvora::backend::functions {

http::Reply handleFunction(const http::Request& request, std::string_view name, store::Database& db,
                           auth::AuthContext& context) {
  if (name == "auth-login") {
    if (request.method != "POST") {
      return functionError(405, "METHOD_NOT_ALLOWED", "طريقة الطلب غير مدعومة.");
    }
    return authLogin(request, db, context);
  }
  if (name == "manager-drivers") {
    if (request.method != "POST") {
      return functionError(405, "METHOD_NOT_ALLOWED", "طريقة الطلب غير مدعومة.");
    }
    return managerDrivers(request, db, context);
  }
  // An unknown name gets a flat code and message, without the ok and error envelope.
  return http::jsonResponse(
      404, {{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
}

}  // namespace zelvora::backend::functions
