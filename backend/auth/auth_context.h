#pragma once

// What every API needs to know about the caller's credentials: the publishable key, the
// session issuer (which holds the token secret and the clock) and the sign-in throttle.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "backend/auth/sessions.h"
#include "backend/auth/signin_throttle.h"

namespace zelvora::backend::auth {

struct AuthContext {
  AuthContext(std::string key, SessionIssuer issuer)
      : publishableKey(std::move(key)), sessions(std::move(issuer)) {}

  std::string publishableKey;
  SessionIssuer sessions;
  std::shared_ptr<SignInThrottle> throttle = SignInThrottle::make();
  // How long a refused sign-in waits before it is answered, the same for an unknown
  // identifier as for a wrong password.
  std::chrono::milliseconds signInFailureDelay{400};

  std::int64_t nowMs() const { return sessions.nowMs(); }
  std::int64_t nowSeconds() const { return sessions.nowMs() / 1000; }
};

}  // namespace zelvora::backend::auth
