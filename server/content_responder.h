#pragma once

// Answers a GET or HEAD for one piece of content by HTTP semantics: preconditions,
// byte ranges, Last-Modified and the content type. There are no entity tags.

#include <string>
#include <string_view>

#include "server/http_date.h"
#include "server/http_types.h"

namespace zelvora::server {

struct Content {
  std::string_view name;    // base name, for the type by extension
  UnixSeconds modTime = 0;  // 0 (the epoch) stands for "unknown"
  std::string_view bytes;
  // Whether `bytes` outlive the response (embedded files); otherwise the response
  // carries its own copy.
  bool bytesOutliveResponse = true;
};

// Completes `response`, whose headers may already hold Content-Type and Cache-Control.
// `boundary` separates the parts of a multi-range answer.
void respondWithContent(const Request& request, const Content& content, std::string_view boundary,
                        Response& response);

}  // namespace zelvora::server
