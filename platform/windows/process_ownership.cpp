// The owned-process set and the job object that ends the host's browser with the host.

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/rules/owned_windows.h"
#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/warn.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

// Members end when the last handle of the job closes (at the latest with the host), and
// may start children outside the job when they ask for it.
constexpr DWORD kJobLimits = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
// 0x2000 for ending members on close plus 0x800 for permitted breakaway.
static_assert(kJobLimits == 0x2800);
static_assert(sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144);
// Two DWORD counts precede the ids, so the ids start at byte 8. With the 8-byte ULONG_PTR checked
// below, this fixes the layout to 64-bit builds.
static_assert(offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList) == 8);
static_assert(sizeof(ULONG_PTR) == 8);

// Shared so that a query running outside the lock keeps the handle open while
// CloseAppJob lets go of it.
using SharedJob = std::shared_ptr<UniqueHandle>;

// An id stays in owned after its process ends, until UnregisterOwnedPID or CloseAppJob removes it,
// so being listed does not mean being alive.
struct Ownership {
  std::mutex mu;  // guards both fields; never held while searching windows or terminating
  PidSet owned;
  SharedJob job;
};

Ownership& ownership() {
  static Ownership state;
  return state;
}

// Kept apart from Ownership and atomic, so it is read and written without the lock.
std::atomic<std::uint32_t> appWindowPid{0};

// The caller must hold state.mu. The job is created at first need, and again after CloseAppJob has
// taken the old one. Failing to set the limits only warns, and the job is still used.
Result<SharedJob> ensureAppJobLocked(Ownership& state) {
  if (state.job) return state.job;
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return Error{systemErrorText(GetLastError())};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = kJobLimits;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits))) {
    warn("SetInformationJobObject warning: " + systemErrorText(GetLastError()));
  }
  state.job = std::make_shared<UniqueHandle>(std::move(job));
  return state.job;
}

std::vector<std::uint32_t> queryJobPIDs(const SharedJob& job) {
  if (!job) return {};
  alignas(ULONG_PTR) std::array<std::byte, kJobProcessListBytes> buffer{};
  // ERROR_MORE_DATA means the buffer was too small for all members; the ids that did fit are still
  // parsed.
  if (!QueryInformationJobObject(job->get(), JobObjectBasicProcessIdList, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), nullptr) &&
      GetLastError() != ERROR_MORE_DATA) {
    return {};
  }
  return parseJobProcessIdList(buffer);
}

void terminateProcess(std::uint32_t pid) {
  const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (process) TerminateProcess(process.get(), 0);
}

}  // namespace

// The lock is held throughout, so CloseAppJob cannot take the job away between its creation and
// the assignment. Id 0 is refused before anything is registered.
Result<Ok> assignPIDToAppJob(std::uint32_t pid) {
  if (pid < 1) return Error{"invalid pid"};
  auto& state = ownership();
  std::lock_guard lock(state.mu);
  state.owned.insert(pid);
  auto job = ensureAppJobLocked(state);
  if (!job) return job.error();
  // AssignProcessToJobObject requires exactly these two rights on the process.
  const UniqueHandle process(OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, pid));
  if (!process) return Error{systemErrorText(GetLastError())};
  if (!AssignProcessToJobObject(job.value()->get(), process.get())) {
    return Error{systemErrorText(GetLastError())};
  }
  return Ok{};
}

void SetAppWindowPID(std::uint32_t pid) { appWindowPid.store(pid); }
std::uint32_t GetAppWindowPID() { return appWindowPid.load(); }

void UnregisterOwnedPID(std::uint32_t pid) {
  if (pid == 0) return;
  {
    auto& state = ownership();
    std::lock_guard lock(state.mu);
    state.owned.erase(pid);
  }
  std::uint32_t expected = pid;
  // Clears the last id only if it is still this one, so a browser started since then stays
  // recorded.
  appWindowPid.compare_exchange_strong(expected, 0);
}

// A process that cannot be opened is reported as not alive, whatever the reason.
bool isProcessAlive(std::uint32_t pid) {
  if (pid == 0) return false;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return false;
  DWORD code = 0;
  return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

PidSet getOwnedPIDSet() {
  PidSet owned;
  SharedJob job;
  {
    auto& state = ownership();
    std::lock_guard lock(state.mu);
    owned = state.owned;
    job = state.job;
  }
  // Adds children of the browser that joined the job without being registered. The query runs
  // outside the lock on the shared handle.
  for (const auto pid : queryJobPIDs(job)) owned.insert(pid);
  if (const auto pid = GetAppWindowPID(); pid > 0) owned.insert(pid);
  return owned;
}

bool HasOwnedProcesses() {
  std::vector<std::uint32_t> owned;
  SharedJob job;
  {
    auto& state = ownership();
    std::lock_guard lock(state.mu);
    owned.assign(state.owned.begin(), state.owned.end());
    job = state.job;
  }
  // Job members count as running without a further check; registered ids can outlive their
  // processes, so they are tested one by one.
  if (!queryJobPIDs(job).empty()) return true;
  for (const auto pid : owned) {
    if (isProcessAlive(pid)) return true;
  }
  const auto last = GetAppWindowPID();
  return last > 0 && isProcessAlive(last);
}

// Asks the windows to close, then polls until both windows and processes are gone or the grace
// time ends. A zero or negative grace returns right after posting.
void CloseOwnedAppWindows(std::chrono::milliseconds grace) {
  const auto windows = FindOwnedAppWindows();
  // Posted, not sent: the browser is not waited for here.
  for (const auto window : windows) {
    PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
  }
  if (grace <= std::chrono::milliseconds::zero()) return;
  if (windows.empty() && !HasOwnedProcesses()) return;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline &&
         (!FindOwnedAppWindows().empty() || HasOwnedProcesses())) {
    // The deadline is checked only between sleeps, so a grace of 120 ms can last about 150 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void CloseAppJob() {
  SharedJob job;
  PidSet owned;
  {
    auto& state = ownership();
    std::lock_guard lock(state.mu);
    // Taking both fields out under the lock leaves a fresh state: a process assigned meanwhile
    // goes into a new job and is not terminated here.
    job = std::exchange(state.job, nullptr);
    owned = std::exchange(state.owned, {});
  }
  if (job) {
    if (!queryJobPIDs(job).empty()) TerminateJobObject(job->get(), 0);
    // Closing the last handle also ends any member that is left.
    job.reset();
  }
  // Reaches registered processes outside the job, such as those whose assignment failed.
  for (const auto pid : owned) {
    if (isProcessAlive(pid)) terminateProcess(pid);
  }
  SetAppWindowPID(0);
}

}  // namespace zelvora::platform
