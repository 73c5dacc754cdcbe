/*
 * Turns an internal error into a JSON response using its reported status, with details and hint
 * always null.
 */
#include "backend/rest/postgrest_error.h"

#include "backend/core/fault.h"

namespace zelvora::backend::rest {

http::Response postgrestError(const Error& error) {
  const auto out = report(error);
  return http::jsonResponse(
      out.status,
      {{"code", out.code}, {"message", out.message}, {"details", nullptr}, {"hint", nullptr}});
}

}  // namespace zelvora::backend::rest
