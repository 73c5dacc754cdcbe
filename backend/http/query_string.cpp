/*
 * Splits a query at "&" and at the first "=" of each pair, then decodes both halves. Decoding
 * comes last so that an escaped "&" or "=" stays part of its text.
 */
#include "backend/http/query_string.h"

#include "common/http/percent_decoding.h"

namespace zelvora::backend::http {

namespace {

constexpr zelvora::http::PercentDecoding kForm{.plusIsSpace = true};

}  // namespace

std::optional<QueryParams> parseQuery(std::string_view query) {
  QueryParams params;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    // Without "=", the whole pair is the key and the value is empty: "flag" gives ("flag", "").
    auto key = zelvora::http::percentDecode(pair.substr(0, eq), kForm);
    auto value = zelvora::http::percentDecode(
        eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), kForm);
    if (!key || !value) return std::nullopt;
    params.emplace_back(std::move(*key), std::move(*value));
  }
  return params;
}

}  // namespace zelvora::backend::http
