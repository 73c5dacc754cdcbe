/*
 * Builds the refusals that handlers share and looks up a customer for the caller, giving a missing
 * row and one out of reach the same answer.
 */
#include "backend/mutations/mutation_context.h"

namespace zelvora::backend::mutations {

Error forbidden(const std::string& explanation) { return rejection("FORBIDDEN", explanation); }

Result<store::CustomerRow> reachableCustomer(MutationContext& context,
                                             const std::string& customerId) {
  auto customer = store::findCustomer(context.db, context.companyId(), customerId);
  if (!customer) return customer.error();
  // The null test comes first because the later terms dereference the row; an empty
  // assignedDriverId counts as unassigned.
  const bool reachable =
      customer.value() && (context.byManager() || customer.value()->assignedDriverId.empty() ||
                           customer.value()->assignedDriverId == context.principal.userId);
  if (!reachable) return rejection("CUSTOMER_NOT_FOUND", "no customer " + customerId);
  return *customer.value();
}

}  // namespace zelvora::backend::mutations
