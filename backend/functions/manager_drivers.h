#pragma once

// "manager-drivers": a manager creates a driver account of the own company ("create": user
// name, password, name, vehicle and pricing rights) or changes a driver's permission fields
// and active state ("update"). Answers `ok` with the `driver` row.

#include "backend/auth/auth_context.h"
#include "backend/http/message.h"
#include "backend/store/database.h"

namespace zelvora::backend::functions {

http::Response managerDrivers(const http::Request& request, store::Database& db,
                              auth::AuthContext& context);

}  // namespace zelvora::backend::functions
