#pragma once

// "rpc_sync_visible_ids": the ids of the customers, products, product groups and users
// the caller may see and that are not deleted, so that a device can drop the rest.

#include <nlohmann/json.hpp>

#include "backend/auth/principal.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::rpc {

Result<nlohmann::json> visibleIds(store::Database& db, const auth::Principal& principal);

}  // namespace zelvora::backend::rpc
