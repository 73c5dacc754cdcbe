/*
 * Scans a body for nesting depth before the recursive-value parser sees it, and reports both
 * refusals as a discarded value.
 */
#include "backend/http/json_body.h"

namespace zelvora::backend::http {

namespace {

bool nestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // A character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      // Surplus closers may take the depth below zero; the parser rejects such text.
      --depth;
    }
  }
  return true;
}

}  // namespace

nlohmann::json parseJsonBody(std::string_view text) {
  if (!nestingWithinLimit(text)) {
    nlohmann::json refused(nlohmann::json::value_t::discarded);
    return refused;
  }
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace zelvora::backend::http
