/*
 * Translates between failure kinds, the integer code carried in an Error, and the status and code
 * a client receives. One table drives both directions: fault() stores the kind as a number, and
 * report() recovers it and looks up its row. Numbers that match no row end as Internal.
 */
#include "backend/core/fault.h"

namespace zelvora::backend {

namespace {

struct FaultRow {
  Fault kind;
  int status;
  std::string_view code;
};

// PostgREST's own codes where it has one, PostgreSQL's SQLSTATE otherwise.
constexpr FaultRow kFaultTable[] = {
    {Fault::Internal, 500, "PGRST000"},
    {Fault::ParseError, 400, "PGRST100"},
    {Fault::InvalidBody, 400, "PGRST102"},
    {Fault::UnknownTable, 404, "PGRST205"},
    {Fault::UnknownColumn, 400, "42703"},
    {Fault::UnknownRelation, 400, "PGRST200"},
    {Fault::UnknownBodyColumn, 400, "PGRST204"},
    {Fault::UnknownFunction, 404, "PGRST202"},
    {Fault::InvalidValue, 400, "22P02"},
    {Fault::NotNullViolation, 400, "23502"},
    {Fault::UniqueViolation, 409, "23505"},
    {Fault::ForeignKeyViolation, 409, "23503"},
    {Fault::CheckViolation, 400, "23514"},
    {Fault::NotSingleObject, 406, "PGRST116"},
    {Fault::NotAcceptable, 406, "PGRST107"},
    {Fault::RangeNotSatisfiable, 416, "PGRST103"},
    {Fault::MethodNotAllowed, 405, "PGRST117"},
    {Fault::Forbidden, 403, "42501"},
    {Fault::Anonymous, 401, "PGRST302"},
    {Fault::InvalidToken, 401, "PGRST301"},
    {Fault::TokenExpired, 401, "PGRST303"},
    {Fault::SessionEnded, 401, "PGRST301"},
    {Fault::Rejected, 400, "P0001"},
    // PostgreSQL's numeric_value_out_of_range: a device gives such a change up for good.
    {Fault::OutOfRange, 400, "22003"},
    {Fault::Busy, 503, "PGRST001"},
};

const FaultRow& rowOf(Fault kind) {
  for (const auto& row : kFaultTable) {
    if (row.kind == kind) return row;
  }
  // The fallback relies on the Internal row staying first in the table.
  return kFaultTable[0];
}

// "CODE: explanation" or "CODE" alone.
std::string rejectionCode(const std::string& message) {
  // "LIMIT: too many" gives "LIMIT"; without a colon the whole message becomes the code.
  const auto colon = message.find(':');
  return message.substr(0, colon == std::string::npos ? message.size() : colon);
}

}  // namespace

Error fault(Fault kind, std::string message) {
  return Error{std::move(message), static_cast<int>(kind)};
}

Fault faultOf(const Error& error) {
  for (const auto& row : kFaultTable) {
    // Comparing with the table, rather than casting the number straight to Fault, keeps unlisted
    // values such as 0 from becoming a kind with no row.
    if (static_cast<int>(row.kind) == error.code) return row.kind;
  }
  return Fault::Internal;
}

FaultReport report(const Error& error) {
  const auto kind = faultOf(error);
  const auto& row = rowOf(kind);
  FaultReport out{row.status, std::string(row.code), error.message};
  // The table's code for Rejected is replaced by the one in the message, while the message itself
  // still goes out whole, prefix included.
  if (kind == Fault::Rejected) out.code = rejectionCode(error.message);
  return out;
}

}  // namespace zelvora::backend
