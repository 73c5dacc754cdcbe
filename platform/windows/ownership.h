#pragma once

// The host's own browser processes, shared by the launch and the window search.

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"
#include "platform/rules/owned_windows.h"

namespace zelvora::platform {

// Registers the process as owned and places it in the job of owned processes. The id
// stays registered even when placing it fails.
Result<Ok> assignPIDToAppJob(std::uint32_t pid);

// The browser process started last; 0 when none.
void SetAppWindowPID(std::uint32_t pid);
std::uint32_t GetAppWindowPID();

// Registered ids, the job's members and the last started process.
PidSet getOwnedPIDSet();
bool isProcessAlive(std::uint32_t pid);

// The titled browser windows of owned processes, in enumeration order.
std::vector<WindowHandle> FindOwnedAppWindows();

}  // namespace zelvora::platform
