#pragma once

// Creates and migrates the database schema at start. The schema version lives in the
// file's user_version; each migration runs once, in order, inside one transaction.

#include "backend/store/database.h"
#include "common/result.h"

namespace zelvora::backend::store {

// The version a fully migrated database has.
int latestSchemaVersion();

// Brings the database up to the latest version. A file of a newer version (written by a
// later server) is refused rather than guessed at.
Result<Ok> migrate(Database& db);

Result<int> schemaVersion(Database& db);

}  // namespace zelvora::backend::store
