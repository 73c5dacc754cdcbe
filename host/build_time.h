#pragma once

#include <string>

#include "server/http_date.h"

namespace zelvora::host {

// The time every embedded file is said to be modified at: the executable's modification
// time (UTC, whole seconds), or now when that cannot be read or is the epoch.
server::UnixSeconds buildTime(const std::string& executablePath);

}  // namespace zelvora::host
