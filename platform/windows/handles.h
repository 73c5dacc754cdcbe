/*
 * A move-only wrapper pairs a handle type with the function that closes it, and the aliases at the
 * end fix the pairs. Moving empties the source, so a handle has one owner at a time.
 */
#pragma once

// Owners of system handles: each closes its handle when it goes out of scope.

#include <windows.h>

#include <type_traits>
#include <utility>

namespace zelvora::platform {

template <typename T, auto Close>
class UniqueWin {
 public:
  UniqueWin() = default;
  explicit UniqueWin(T value) : value_(value) {}
  ~UniqueWin() { reset(); }
  UniqueWin(const UniqueWin&) = delete;
  UniqueWin& operator=(const UniqueWin&) = delete;
  UniqueWin(UniqueWin&& other) noexcept : value_(std::exchange(other.value_, T{})) {}
  UniqueWin& operator=(UniqueWin&& other) noexcept {
    // The source is emptied first, then reset closes the handle held here before taking the new
    // one.
    if (this != &other) reset(std::exchange(other.value_, T{}));
    return *this;
  }

  T get() const { return value_; }
  explicit operator bool() const { return valid(value_); }
  void reset(T value = T{}) {
    if (valid(value_)) Close(value_);
    value_ = value;
  }

 private:
  static bool valid(T value) {
    // CreateFileW and FindFirstFileW report failure as INVALID_HANDLE_VALUE, other calls as null,
    // so both count as empty.
    if constexpr (std::is_same_v<T, HANDLE>) {
      return value != nullptr && value != INVALID_HANDLE_VALUE;
    } else {
      return value != nullptr;
    }
  }

  T value_{};
};

using UniqueHandle = UniqueWin<HANDLE, &CloseHandle>;
using UniqueFindHandle = UniqueWin<HANDLE, &FindClose>;
using UniqueRegKey = UniqueWin<HKEY, &RegCloseKey>;
using UniqueMenu = UniqueWin<HMENU, &DestroyMenu>;

}  // namespace zelvora::platform
