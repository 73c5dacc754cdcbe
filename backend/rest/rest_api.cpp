/*
 * Serves one catalogue table over HTTP in PostgREST's manner. handleTable finds the table,
 * authenticates the caller and parses the query string and headers, then passes them as one
 * TableCall to the read, insert or update function. Reads and updates add the caller's scope to
 * the client's filters, while inserts are tied to the caller's company. Both kinds of write must
 * pass checkWrite, then check their references and change rows inside one transaction. Failures of
 * any step leave through postgrestError.
 */
#include "backend/rest/rest_api.h"

#include <algorithm>

#include "backend/auth/principal.h"
#include "backend/auth/row_rules.h"
#include "backend/core/crypto.h"
#include "backend/core/fault.h"
#include "backend/http/json_body.h"
#include "backend/rest/body_values.h"
#include "backend/rest/postgrest_error.h"
#include "backend/rest/query_grammar.h"
#include "backend/rest/request_options.h"
#include "backend/store/document_store.h"
#include "backend/store/ledger_store.h"
#include "backend/store/table_reader.h"
#include "backend/store/table_writer.h"

namespace zelvora::backend::rest {

namespace {

using nlohmann::json;

constexpr std::string_view kObjectType = "application/vnd.pgrst.object+json; charset=utf-8";

// The parts every operation on a table starts from.
struct TableCall {
  // The references point at the catalogue and at locals of handleTable, so a TableCall must not
  // outlive the request it was built for.
  const store::TableDef& table;
  const auth::Principal& principal;
  const http::QueryParams& params;
  bool single = false;
  Preferences preferences;
  std::int64_t nowMs = 0;
};

// The array answer keeps the content type set by jsonResponse; a single one sends the bare first
// row and needs the object media type instead.
http::Response rowsResponse(int status, json rows, bool single) {
  if (!single) return http::jsonResponse(status, rows);
  auto response = http::jsonResponse(status, rows.at(0));
  response.setHeader("Content-Type", std::string(kObjectType));
  return response;
}

Error notSingle(std::size_t rows) {
  return fault(Fault::NotSingleObject, "Cannot coerce the result to a single JSON object (" +
                                           std::to_string(rows) + " rows)");
}

// When a key is repeated the last value wins. A key that is present but empty gives an empty text,
// not nullopt, so "select=" does not fall back to "*" in returnedColumns.
std::optional<std::string> paramValue(const http::QueryParams& params, std::string_view key) {
  std::optional<std::string> value;
  for (const auto& [k, v] : params) {
    if (k == key) value = v;
  }
  return value;
}

// The columns of the writable tables that name a row of another table.
struct Reference {
  std::string_view table;
  std::string_view column;
  std::string_view target;
};
// A new writable column that points at another company-owned row needs an entry here, or
// checkReferences will not look at it.
constexpr Reference kReferences[] = {
    {"customers", "assigned_driver_id", "user_profiles"},
    {"products", "group_id", "product_groups"},
};

// Every row a write names must be of the caller's own company, as the outbox mutations
// check: a customer assigned to another company's driver, or a product in its group,
// would point out of the company. An empty text names nothing (an unassigned customer).
Result<Ok> checkReferences(store::Database& db, const TableCall& call,
                           const std::vector<store::ColumnValues>& rows) {
  for (const auto& reference : kReferences) {
    if (reference.table != call.table.name) continue;
    for (const auto& row : rows) {
      for (const auto& [column, value] : row) {
        // A value that is not text, such as null, gives a null pointer here and is passed over
        // like an empty text.
        const auto* id = std::get_if<std::string>(&value);
        if (column->name != reference.column || id == nullptr || id->empty()) continue;
        bool ours = false;
        // Users are looked up within the caller's company; for other targets the row's company is
        // fetched and compared. A failed lookup is returned as its own error and not taken for a
        // foreign row.
        if (reference.target == "user_profiles") {
          auto user = store::findUser(db, call.principal.companyId, *id);
          if (!user) return user.error();
          ours = user.value().has_value();
        } else {
          auto company = store::companyOfRow(db, reference.target, *id);
          if (!company) return company.error();
          ours = company.value() == call.principal.companyId;
        }
        if (!ours) {
          // A row of another company is reported as not present, in the wording of a database
          // foreign key error, so the answer does not reveal that it exists elsewhere.
          std::string message = "insert or update on table \"";
          message.append(call.table.name).append("\" violates foreign key constraint: key (");
          message.append(reference.column).append(")=(").append(*id);
          message.append(") is not present in table \"").append(reference.target).append("\"");
          return fault(Fault::ForeignKeyViolation, std::move(message));
        }
      }
    }
  }
  return Ok{};
}

// The columns answered by a write that returns its rows; embedding is for reads only.
Result<std::vector<const store::ColumnDef*>> returnedColumns(const TableCall& call) {
  auto selection = parseSelect(call.table, paramValue(call.params, "select").value_or("*"));
  if (!selection) return selection.error();
  if (!selection.value().embeds.empty()) {
    return fault(Fault::ParseError, "embedding is not supported in the answer of a write");
  }
  return selection.value().columns;
}

// The query is narrowed in steps, by the client's parameters, the Range header, the row cap and
// the caller's scope, and only then run. The same narrowed query serves both the rows and the
// count.
http::Response readTable(const http::Request& request, const TableCall& call, store::Database& db) {
  auto query = parseReadQuery(call.table, call.params);
  if (!query) return postgrestError(query.error());
  // A malformed Range header gives no range and the read goes on unchanged; only a backwards range
  // such as 10-5 is an error.
  if (const auto range = parseRange(request.header("range"))) {
    if (auto applied = applyRange(query.value(), *range); !applied) {
      return postgrestError(applied.error());
    }
  }
  // The cap comes after the range because applyRange can set a limit where there was none; capped
  // earlier, the query would have its limit worked out from the cap instead of the client's own.
  if (!query.value().limit || *query.value().limit > kMaxRows) query.value().limit = kMaxRows;
  // This must come before both readRows and countRows: the total in Content-Range would otherwise
  // count rows that the caller may not see.
  query.value().where.add(auth::readScope(call.principal, call.table));

  auto rows = store::readRows(db, query.value());
  if (!rows) return postgrestError(rows.error());
  std::optional<std::int64_t> total;
  if (call.preferences.countExact) {
    auto counted = store::countRows(db, query.value());
    if (!counted) return postgrestError(counted.error());
    total = counted.value();
  }
  const auto returned = static_cast<std::int64_t>(rows.value().size());
  // The check is on the rows after paging, so several matches with limit=1 still count as a single
  // object, while none is refused.
  if (call.single && returned != 1) return postgrestError(notSingle(rows.value().size()));

  const std::int64_t from = query.value().offset;
  // Offset 400 with 400 rows gives "400-799", and a total of 900 makes it "400-799/900". An empty
  // page has no last row to name, so it starts with "*"; without a count the part after the slash
  // is "*".
  std::string contentRange =
      returned == 0 ? "*" : std::to_string(from) + "-" + std::to_string(from + returned - 1);
  contentRange.append("/").append(total ? std::to_string(*total) : std::string("*"));
  // 206 is possible only when a count was asked for. Rows 0-399 of 900 are partial as 400 < 900,
  // and so is any page that starts after row 0, even the last one.
  const bool partial = total && (from > 0 || from + returned < *total);
  auto response = rowsResponse(partial ? 206 : 200, std::move(rows.value()), call.single);
  response.setHeader("Content-Range", contentRange);
  // HEAD runs the whole read so that status and headers match GET, and drops just the body.
  if (request.method == "HEAD") response.body.clear();
  return response;
}

// Rows are completed with company and id before the permission check, so checkWrite sees the
// columns added here as well as those the client sent.
http::Response insertInto(const http::Request& request, const TableCall& call,
                          store::Database& db) {
  if (call.preferences.upsert) {
    return postgrestError(fault(Fault::ParseError, "upserts are not supported"));
  }
  auto rows = insertRowsOfBody(call.table, request.body, paramValue(call.params, "columns"));
  if (!rows) return postgrestError(rows.error());
  const auto* companyColumn = call.table.column("company_id");
  const auto* idColumn = call.table.column("id");
  for (auto& row : rows.value()) {
    // Columns are compared by address, which works because both sides point at the catalogue's own
    // definitions.
    const auto has = [&](const store::ColumnDef* column) {
      return std::any_of(row.begin(), row.end(),
                         [&](const auto& cell) { return cell.first == column; });
    };
    if (companyColumn != nullptr) {
      for (const auto& [column, value] : row) {
        // Naming the company is allowed if it is the caller's own; any other value, null included,
        // refuses the whole request and not just that row.
        if (column == companyColumn && value != store::SqlValue(call.principal.companyId)) {
          return postgrestError(
              fault(Fault::Forbidden, "new row violates row-level security policy for table \"" +
                                          std::string(call.table.name) + "\""));
        }
      }
      if (!has(companyColumn)) row.emplace_back(companyColumn, call.principal.companyId);
    }
    // An id sent by the client is kept. Generated ids in one request are all made from the same
    // nowMs.
    if (!has(idColumn)) row.emplace_back(idColumn, newUuidV7(call.nowMs));
  }
  if (auto allowed = auth::checkWrite(call.principal, call.table, auth::WriteKind::Insert,
                                      writtenColumns(rows.value()));
      !allowed) {
    return postgrestError(allowed.error());
  }
  // The select is parsed before the transaction starts, so a bad column name is refused with
  // nothing written.
  auto columns = returnedColumns(call);
  if (!columns) return postgrestError(columns.error());
  auto written = store::inTransaction(db, [&]() -> Result<json> {
    if (auto referenced = checkReferences(db, call, rows.value()); !referenced) {
      return referenced.error();
    }
    auto inserted = store::insertRows(db, call.table, rows.value(), columns.value());
    // The count is checked inside the transaction, so a mismatch becomes the transaction's own
    // error. It applies even if the client did not ask for the rows back.
    if (inserted && call.single && inserted.value().size() != 1) {
      return notSingle(inserted.value().size());
    }
    return inserted;
  });
  if (!written) return postgrestError(written.error());
  if (!call.preferences.returnRepresentation) {
    http::Response response;
    response.status = 201;
    return response;
  }
  return rowsResponse(201, std::move(written.value()), call.single);
}

// The client's filters choose the rows, one JSON object gives the new values, and writeScope
// narrows the filters to what the caller may change.
http::Response updateTable(const http::Request& request, const TableCall& call,
                           store::Database& db) {
  // The columns key is let through so that it is not read as a filter; the values written come
  // from the body alone.
  auto where = parseWriteFilters(call.table, call.params, {"columns"});
  if (!where) return postgrestError(where.error());
  auto body = http::parseJsonBody(request.body);
  // Unlike an insert, an update takes exactly one object, so a valid JSON array is refused too.
  if (body.is_discarded() || !body.is_object()) {
    return postgrestError(fault(Fault::InvalidBody, "Empty or invalid json"));
  }
  auto values = store::columnValuesOf(call.table, body);
  if (!values) return postgrestError(values.error());
  if (auto allowed = auth::checkWrite(call.principal, call.table, auth::WriteKind::Update,
                                      writtenColumns({values.value()}));
      !allowed) {
    return postgrestError(allowed.error());
  }
  auto columns = returnedColumns(call);
  if (!columns) return postgrestError(columns.error());
  where.value().add(auth::writeScope(call.principal, call.table));
  auto written = store::inTransaction(db, [&]() -> Result<json> {
    if (values.value().empty()) return json::array();
    // checkReferences works on a list of rows, so the single set of values is wrapped; moving a
    // customer to a driver is checked just as on insert.
    if (auto referenced = checkReferences(db, call, {values.value()}); !referenced) {
      return referenced.error();
    }
    auto updated =
        store::updateRows(db, call.table, values.value(), where.value(), columns.value());
    // For a single object exactly one row must have been changed; filters that match none or
    // several end in an error from within the transaction.
    if (updated && call.single && updated.value().size() != 1) {
      return notSingle(updated.value().size());
    }
    return updated;
  });
  if (!written) return postgrestError(written.error());
  // 204 stands for success without a body, where an insert answers 201.
  if (!call.preferences.returnRepresentation) {
    http::Response response;
    response.status = 204;
    return response;
  }
  return rowsResponse(200, std::move(written.value()), call.single);
}

}  // namespace

http::Response handleTable(const http::Request& request, std::string_view tableName,
                           store::Database& db, const auth::AuthContext& context) {
  // The table is looked up before the caller is known, so an unknown name gets the same answer
  // with or without credentials.
  const auto* table = store::findTable(tableName);
  if (table == nullptr) {
    return postgrestError(fault(
        Fault::UnknownTable,
        "Could not find the table 'public." + std::string(tableName) + "' in the schema cache"));
  }
  // There are two ways to fail: an error from authentication itself, and a success without a
  // principal, which means that the caller is anonymous.
  auto principal = auth::authenticate(db, request, context.publishableKey,
                                      context.sessions.secret(), context.nowSeconds());
  if (!principal) return postgrestError(principal.error());
  if (!principal.value()) {
    return postgrestError(fault(Fault::Anonymous, "Anonymous access is disabled"));
  }
  const auto params = http::parseQuery(request.query);
  if (!params) return postgrestError(fault(Fault::ParseError, "malformed query string"));
  auto single = wantsSingleObject(request.header("accept"));
  if (!single) return postgrestError(single.error());

  // The values are positional and must follow the field order of TableCall. The clock is read once
  // here, so the whole request works with one time.
  const TableCall call{*table,
                       *principal.value(),
                       *params,
                       single.value(),
                       parsePrefer(request.header("prefer")),
                       context.nowMs()};
  if (request.method == "GET" || request.method == "HEAD") return readTable(request, call, db);
  if (request.method == "POST") return insertInto(request, call, db);
  if (request.method == "PATCH") return updateTable(request, call, db);
  if (request.method == "DELETE") {
    // Rows are never removed through the table interface; they carry deleted_at instead.
    return postgrestError(
        fault(Fault::Forbidden, "permission denied for table " + std::string(table->name)));
  }
  return postgrestError(
      fault(Fault::MethodNotAllowed, "Unsupported HTTP method: " + request.method));
}

}  // namespace zelvora::backend::rest
