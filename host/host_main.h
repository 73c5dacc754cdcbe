#pragma once

#include <optional>
#include <span>
#include <string>

#include "server/file_tree.h"

namespace zelvora::host {

inline constexpr const char* kAppVersion = "1.0";

// The whole life of the host process; returns its exit status. `embedded` is the tree
// compiled into the executable, with the client below its top folder "web".
int runHost(std::span<const std::string> args, const server::FileTree& embedded);

}  // namespace zelvora::host
