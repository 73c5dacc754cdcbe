#pragma once

// The error body PostgREST answers with: code, message, details and hint.

#include "backend/http/message.h"
#include "common/result.h"

namespace zelvora::backend::rest {

http::Response postgrestError(const Error& error);

}  // namespace zelvora::backend::rest
