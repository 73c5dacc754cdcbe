#pragma once

// "apply_outbox_mutation_v1": one outbox entry of a device, applied in one transaction
// together with its row in the applied-mutation log, so that a repeated mutation id is
// answered as already processed and changes nothing.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "backend/auth/principal.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::mutations {

// `args` holds p_mutation_id, p_company_id (already checked to be the caller's),
// p_entity_type, p_entity_id and p_payload.
Result<nlohmann::json> applyOutboxMutation(store::Database& db, const auth::Principal& principal,
                                           const nlohmann::json& args, std::int64_t nowMs);

// Every kind a device may send, as the table of handlers names them; the devices keep the same
// list.
std::vector<std::string_view> appliedKinds();

}  // namespace zelvora::backend::mutations
