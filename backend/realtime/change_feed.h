#pragma once

// Committed changes on their way to the realtime subscribers. The procedures publish
// after their transaction commits; the realtime service, when it runs, listens.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zelvora::backend::realtime {

struct Change {
  std::string companyId;
  std::string table;
  std::string type;  // "INSERT", "UPDATE" or "DELETE"
  nlohmann::json record;
  std::int64_t commitMs = 0;
};

using ChangeListener = std::function<void(const Change&)>;

// One listener per process; an empty function removes it.
void setChangeListener(ChangeListener listener);
void publishChange(const Change& change);

// The notice of an applied outbox entry: the table of its main row, INSERT for kinds that
// add a document and UPDATE for the others; nothing for kinds without a row to name.
std::optional<Change> changeOfMutation(const std::string& companyId, const std::string& entityType,
                                       const std::string& entityId, std::int64_t commitMs);

}  // namespace zelvora::backend::realtime
