#pragma once

#include <string>

namespace zelvora::platform {

// Writes "<local date and time> [platform] <text>" to standard error. The text starts with
// the name of the function that warns.
void warn(const std::string& text);

}  // namespace zelvora::platform
