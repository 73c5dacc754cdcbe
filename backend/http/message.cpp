/*
 * Implements header access for requests and responses, and the building of JSON answers. Lookup
 * and replacement share one name comparison that ignores case.
 */
#include "backend/http/message.h"

#include <algorithm>
#include <cctype>

namespace zelvora::backend::http {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::string> joined(const std::vector<std::pair<std::string, std::string>>& headers,
                                  std::string_view name) {
  // Stays empty when no header matches, so an absent header differs from one with an empty value.
  // Values "a" and "b" under one name give "a, b" in their stored order.
  std::optional<std::string> value;
  for (const auto& [key, text] : headers) {
    if (!sameName(key, name)) continue;
    value = value ? *value + ", " + text : text;
  }
  return value;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
  return joined(headers, name);
}

// Replaces the first header of that name and keeps its existing spelling; a new name is added at
// the end.
void Response::setHeader(std::string_view name, std::string value) {
  for (auto& [key, text] : headers) {
    if (sameName(key, name)) {
      text = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> Response::header(std::string_view name) const {
  return joined(headers, name);
}

Response jsonResponse(int status, const nlohmann::json& body) {
  Response response;
  response.status = status;
  response.setHeader("Content-Type", "application/json; charset=utf-8");
  // Invalid UTF-8 from a client is echoed replaced rather than failing the answer.
  response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

}  // namespace zelvora::backend::http
