#pragma once

// The commands; each answers the process's exit status.

#include "backend/app/options.h"

namespace zelvora::backend::app {

int runServe(const ServeOptions& options);
int runSeedDemo(const SeedOptions& options);
int runCheck(const CheckOptions& options);
int runAccounts(const AccountsOptions& options);

}  // namespace zelvora::backend::app
