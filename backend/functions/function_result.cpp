/*
 * Wraps a code and a message in the failure envelope and gives it to jsonResponse with the
 * caller's status.
 */
#include "backend/functions/function_result.h"

namespace zelvora::backend::functions {

http::Response functionError(int status, std::string_view code, std::string_view message) {
  return http::jsonResponse(status,
                            {{"ok", false}, {"error", {{"code", code}, {"message", message}}}});
}

}  // namespace zelvora::backend::functions
