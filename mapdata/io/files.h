#pragma once

// Whole-file reads and writes for the producer's inputs and outputs.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::mapdata {

Result<std::string> readFile(const std::filesystem::path& path);
// Creates missing parent folders; replaces an existing file.
Result<Ok> writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zelvora::mapdata
