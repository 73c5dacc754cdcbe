#pragma once

// The stand-in's own request and response values. The network layer fills and sends
// them; every handler is a function from one to the other, testable without sockets.

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::backend::store {
class Database;
}

namespace zelvora::backend::http {

struct Request {
  std::string method;  // upper case
  std::string path;    // percent-decoding is left to the handlers
  std::string query;   // the text after "?", undecoded
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string peer;  // the client's address, as text

  // The header's value; repeated headers are joined with ", ".
  std::optional<std::string> header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void setHeader(std::string_view name, std::string value);
  std::optional<std::string> header(std::string_view name) const;
};

Response jsonResponse(int status, const nlohmann::json& body);

// A handler's answer. Most answers are sent at once; an answer may ask to be held back
// for a while (without holding a worker), and may continue with a further step that runs
// on a worker after the wait.
struct Reply {
  Response response;
  std::chrono::milliseconds delay{0};
  std::function<Reply(store::Database&)> then;

  Reply() = default;
  Reply(Response r) : response(std::move(r)) {}  // NOLINT(google-explicit-constructor)
};

using Handler = std::function<Reply(const Request&, store::Database&)>;

}  // namespace zelvora::backend::http
