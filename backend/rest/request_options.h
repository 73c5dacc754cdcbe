#pragma once

// The request headers that shape a PostgREST answer: Prefer, Range and Accept.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/store/read_query.h"
#include "common/result.h"

namespace zelvora::backend::rest {

struct Preferences {
  bool returnRepresentation = false;  // return=representation; otherwise minimal
  bool countExact = false;            // count=exact (planned and estimated count exactly too)
  bool upsert = false;                // resolution=merge-duplicates or ignore-duplicates
};

Preferences parsePrefer(const std::optional<std::string>& header);

// "Range: 0-399" (also "items=0-399"); an unreadable header is ignored, as PostgREST does.
struct RowRange {
  std::int64_t from = 0;
  std::optional<std::int64_t> to;
};
std::optional<RowRange> parseRange(const std::optional<std::string>& header);

// Narrows the query's limit and offset to the intersection with the range.
Result<Ok> applyRange(store::ReadQuery& query, const RowRange& range);

// True for a single object (application/vnd.pgrst.object+json), false for an array.
Result<bool> wantsSingleObject(const std::optional<std::string>& accept);

}  // namespace zelvora::backend::rest
