/*
 * Implements the case-blind header list and the text helpers under it. Lookups scan the fields in
 * order and compare names through lowerAscii, so a repeated field keeps its separate values.
 */
#include "server/http_types.h"

#include <algorithm>

namespace zelvora::server {

namespace {

// Touches A to Z only, so UTF-8 bytes pass unchanged and the length stays the same.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

std::string toLower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
  return lowered;
}

std::string_view Headers::get(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    // The view points into the stored field, so changing the headers can invalidate it.
    if (equalsIgnoreCase(key, name)) return value;
  }
  return {};
}

bool Headers::has(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const auto& field) { return equalsIgnoreCase(field.first, name); });
}

void Headers::set(std::string_view name, std::string value) {
  // The new value goes to the end of the list, not to the old field's place.
  erase(name);
  fields_.emplace_back(std::string(name), std::move(value));
}

void Headers::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void Headers::erase(std::string_view name) {
  std::erase_if(fields_, [&](const auto& field) { return equalsIgnoreCase(field.first, name); });
}

std::string Response::bodyText() const {
  std::string text;
  for (const auto& piece : body) text += pieceBytes(piece);
  return text;
}

}  // namespace zelvora::server
