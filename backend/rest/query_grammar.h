#pragma once

// The subset of PostgREST's query grammar that this client's library produces:
//   select=*,col,child(*|cols)   filters col=[not.](eq|neq|gt|gte|lt|lte).v,
//   col=[not.]in.(a,"b,c"), col=[not.]is.(null|not_null|true|false)
//   order=col[.asc|.desc][.nullsfirst|.nullslast],... limit=n   offset=n
// Only names found in the catalogue are accepted; every failure is a PostgREST-style error.

#include <string_view>

#include "backend/http/query_string.h"
#include "backend/store/read_query.h"
#include "common/result.h"

namespace zelvora::backend::rest {

struct Selection {
  std::vector<const store::ColumnDef*> columns;
  std::vector<store::EmbedQuery> embeds;
};

Result<Selection> parseSelect(const store::TableDef& table, std::string_view text);

// A read: select, filters, order, limit and offset.
Result<store::ReadQuery> parseReadQuery(const store::TableDef& table,
                                        const http::QueryParams& params);

// The rows a write touches: the filters among the parameters. `select` is allowed (it
// shapes the answer); the keys in `extraKeys` are the caller's to read.
Result<store::Where> parseWriteFilters(const store::TableDef& table,
                                       const http::QueryParams& params,
                                       std::initializer_list<std::string_view> extraKeys = {});

}  // namespace zelvora::backend::rest
