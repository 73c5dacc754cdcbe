#pragma once

// Managers' corrections of a posted invoice, each one transaction that moves the
// customer's balance and the stock by exactly the change, and the inspection of a
// driver's day:
//   "rpc_manager_amend_invoice" (p_invoice_id, p_new_paid_minor, p_notes, p_reason)
//   "rpc_manager_void_invoice" (p_invoice_id, p_reason)
//   "rpc_manager_inspect_driver_day" (p_driver_id, p_date)

#include <cstdint>
#include <nlohmann/json.hpp>

#include "backend/auth/principal.h"
#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::rpc {

Result<nlohmann::json> amendInvoice(store::Database& db, const auth::Principal& principal,
                                    const nlohmann::json& args, std::int64_t nowMs);
Result<nlohmann::json> voidInvoice(store::Database& db, const auth::Principal& principal,
                                   const nlohmann::json& args, std::int64_t nowMs);
Result<nlohmann::json> inspectDriverDay(store::Database& db, const auth::Principal& principal,
                                        const nlohmann::json& args);

}  // namespace zelvora::backend::rpc
