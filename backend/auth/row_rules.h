#pragma once

// What each user may see and change. Everyone is confined to the own company. Managers
// see all of it and write the catalogue, the customers, the company's settings and the
// read mark of notifications directly. Drivers see:
//   - their company, themselves and the company's managers;
//   - every product group and the active products;
//   - customers assigned to them and unassigned ones;
//   - their own plan stops, visits, invoices, vouchers they collected, expenses,
//     settlements, shop requests, damaged returns and GPS points;
//   - notifications addressed to them or to everyone;
// and write nothing directly but the read mark of their notifications. A read mark is the
// reader's own: it is set only on notifications addressed to the writer (a notice for
// everyone is stored once per user). Every other
// change goes through the procedures, which apply their own checks. Administrator roles
// reach no company data here. A deactivated user still reads (so that the client learns
// of it) but writes nothing.

#include <vector>

#include "backend/auth/principal.h"
#include "backend/store/catalog.h"
#include "backend/store/read_query.h"
#include "common/result.h"

namespace zelvora::backend::auth {

store::Where readScope(const Principal& principal, const store::TableDef& table);
// The rows a direct update may touch: those the principal reads, and of notifications only
// the principal's own.
store::Where writeScope(const Principal& principal, const store::TableDef& table);

enum class WriteKind { Insert, Update };

// Refuses (Fault::Forbidden) unless the principal may write every one of the columns.
Result<Ok> checkWrite(const Principal& principal, const store::TableDef& table, WriteKind kind,
                      const std::vector<const store::ColumnDef*>& columns);

}  // namespace zelvora::backend::auth
