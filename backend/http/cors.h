#pragma once

// Cross-origin answers as the hosted backend gives them: any origin, no cookies (the
// credentials are bearer tokens), the headers the client library and this client send,
// and the response headers the library reads.

#include "backend/http/message.h"

namespace zelvora::backend::http {

// The answer to a preflight OPTIONS request.
Response preflightResponse();

void addCorsHeaders(Response& response);

// The reply with CORS headers on its response, and on that of any step it continues with.
Reply withCors(Reply reply);

}  // namespace zelvora::backend::http
