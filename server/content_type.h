#pragma once

// Content types of the files the asset server sends.

#include <string>
#include <string_view>

namespace zelvora::server {

// The extension of a file name: from the last "." after the last "/", dot included;
// empty when there is none.
std::string_view fileExtension(std::string_view name);

// The type the shipped client relies on, from its own table; empty when the extension
// is not in it.
std::string_view explicitContentType(std::string_view name);

// The wider table of common types used when the file's own table has no answer.
std::string_view contentTypeByExtension(std::string_view name);

// The type read off the first bytes of the content (at most 512 are looked at).
std::string_view sniffContentType(std::string_view head);

}  // namespace zelvora::server
