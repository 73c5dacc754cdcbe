#pragma once

// An engine-neutral description of a read or of the rows a write touches: the request
// grammar (rest/) and the row rules (auth/) build it, the store turns it into SQL.

#include <cstdint>
#include <optional>
#include <vector>

#include "backend/store/catalog.h"
#include "backend/store/database.h"

namespace zelvora::backend::store {

enum class Comparison { Eq, Neq, Gt, Gte, Lt, Lte, In, IsNull, IsTrue, IsFalse };

struct Condition {
  const ColumnDef* column = nullptr;
  Comparison comparison = Comparison::Eq;
  std::vector<SqlValue> operands;  // one operand, the list of In, none for the Is forms
  bool negated = false;
};

// Conditions joined by OR. A row matches a where-list when it matches every group.
using ConditionGroup = std::vector<Condition>;

struct Where {
  std::vector<ConditionGroup> groups;
  bool nothing = false;  // matches no row at all

  void require(Condition condition) { groups.push_back({std::move(condition)}); }
  void add(const Where& other);
};

struct OrderKey {
  const ColumnDef* column = nullptr;
  bool descending = false;
  std::optional<bool> nullsFirst;  // unset: nulls last ascending, first descending
};

struct EmbedQuery {
  const TableDef* table = nullptr;
  const ChildDef* link = nullptr;
  std::vector<const ColumnDef*> columns;
};

struct ReadQuery {
  const TableDef* table = nullptr;
  std::vector<const ColumnDef*> columns;  // answered in this order
  std::vector<EmbedQuery> embeds;
  Where where;
  std::vector<OrderKey> order;
  std::optional<std::int64_t> limit;
  std::int64_t offset = 0;
};

Condition equals(const TableDef& table, std::string_view column, SqlValue value);

}  // namespace zelvora::backend::store
