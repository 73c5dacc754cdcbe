/*
 * Wraps SQLite's C interface so that failures come back as classified errors instead of return
 * codes. Opening a database first restricts the file's permissions and then configures the
 * connection. After that a query is prepared, bound, stepped until no row is left and read column
 * by column; run and column do this in one call, and execute builds on run. The error text lives
 * in the connection and is overwritten by later calls, so it is read right after the failure.
 */
#include "backend/store/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zelvora::backend::store {

namespace {

// Only the owner may read the file: it holds the password hashes and the sessions. SQLite
// gives the write-ahead log and the shared-memory file the database file's permissions, so
// the file is made owner-only before SQLite first opens it, and a file (or companion) an
// older server left readable is tightened. An existing file is changed by its path only:
// closing a descriptor of it would drop the locks this process's connections hold on it,
// and another process could then take the database for unused. Any failure here is left to
// SQLite to report.
void keepOwnerOnly(const std::string& path) {
  // An empty path and ":memory:" name no lasting file whose permissions could be set.
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
  const auto tighten = [](const std::string& file) {
    struct stat info {};
    // Changes the mode only when group or others have some right, and keeps the owner's bits: 0644
    // becomes 0600. A missing companion file fails stat and is skipped.
    if (::stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
      (void)::chmod(file.c_str(), info.st_mode & S_IRWXU);
    }
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return;
    // New and empty: no connection can hold it yet.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // O_EXCL makes the open fail if another process created the file since the stat; the loop
    // below then tightens that one. SQLite takes an empty file as a new database.
    if (fd >= 0) (void)::close(fd);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) tighten(path + suffix);
}

}  // namespace

Error sqliteError(sqlite3* db, int rc) {
  // The extended code tells the kinds of constraint failure apart, which the primary code does
  // not. Without a connection only rc is left to go by.
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (extended) {
    case SQLITE_CONSTRAINT_NOTNULL:
      return fault(Fault::NotNullViolation, message);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return fault(Fault::UniqueViolation, message);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return fault(Fault::ForeignKeyViolation, message);
    case SQLITE_CONSTRAINT_CHECK:
      return fault(Fault::CheckViolation, message);
    default:
      break;
  }
  // The low byte is the primary code, so extended variants are caught too: SQLITE_BUSY_SNAPSHOT is
  // 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return fault(Fault::Busy, "database is busy: " + message);
    default:
      return fault(Fault::Internal, message);
  }
}

// Has to run before the first step, as SQLite refuses to bind while a statement is running.
// Parameters left without a value stay NULL; a value too many is an error.
Result<Ok> Statement::bindAll(const std::vector<SqlValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            rc = sqlite3_bind_null(statement_.get(), index);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            rc = sqlite3_bind_int64(statement_.get(), index, value);
          } else if constexpr (std::is_same_v<T, double>) {
            rc = sqlite3_bind_double(statement_.get(), index, value);
          } else {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the values may be gone by the time
            // the statement is stepped.
            rc = sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
          }
        },
        values[i]);
    if (rc != SQLITE_OK) return sqliteError(db_, rc);
  }
  return Ok{};
}

// Callers stop at the first false: stepping once more would start the statement over.
Result<bool> Statement::step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return sqliteError(db_, rc);
}

int Statement::columnCount() const { return sqlite3_column_count(statement_.get()); }

SqlValue Statement::column(int index) const {
  // The type is asked before the value is read, because reading can convert the column and leave
  // its type undefined. Blobs come back as strings through the default case.
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement_.get(), index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_.get(), index);
    case SQLITE_NULL:
      return nullptr;
    default:
      return text(index);
  }
}

std::string Statement::text(int index) const {
  const auto* bytes = sqlite3_column_text(statement_.get(), index);
  // NULL reads as an empty string; use isNull where the difference matters.
  if (bytes == nullptr) return {};
  // The length is asked after the text, so it counts the UTF-8 bytes just returned, and embedded
  // zero bytes are kept.
  return {reinterpret_cast<const char*>(bytes),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index))};
}

std::int64_t Statement::integer(int index) const {
  return sqlite3_column_int64(statement_.get(), index);
}

bool Statement::isNull(int index) const {
  return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL;
}

Result<Database> Database::open(const std::string& path) {
  keepOwnerOnly(path);
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owns the handle before rc is checked, since SQLite usually returns one even when opening
  // fails, and it must be closed.
  Database db(raw);
  if (rc != SQLITE_OK) return sqliteError(raw, rc);
  sqlite3_extended_result_codes(raw, 1);
  // Set before the first statement, so that switching the journal mode also waits up to five
  // seconds for a lock.
  sqlite3_busy_timeout(raw, 5000);
  // The first statement reads the file, so a file that is not a database fails here.
  if (auto wal = db.column("PRAGMA journal_mode=WAL"); !wal) return wal.error();
  // foreign_keys applies to this connection only, so it is set at each open. With the write-ahead
  // log, NORMAL may lose the latest commits on a power failure but does not corrupt the file.
  if (auto pragmas = db.exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;"); !pragmas) {
    return pragmas.error();
  }
  return db;
}

Result<Ok> Database::exec(std::string_view sql) {
  // sqlite3_exec needs a terminated string, which a string_view does not promise. The text may
  // hold several statements; without a transaction, those before a failing one stay done.
  const std::string text(sql);
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sqliteError(db_.get(), rc);
  return Ok{};
}

Result<Statement> Database::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return sqliteError(db_.get(), rc);
  }
  return Statement(db_.get(), raw);
}

Result<std::int64_t> Database::run(std::string_view sql, const std::vector<SqlValue>& values) {
  auto statement = prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(values); !bound) return bound.error();
  while (true) {
    auto row = statement.value().step();
    if (!row) return row.error();
    if (!row.value()) break;
  }
  // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so it means something only
  // when the statement was one of these.
  return static_cast<std::int64_t>(sqlite3_changes64(db_.get()));
}

Result<Ok> Database::execute(std::string_view sql, const std::vector<SqlValue>& values) {
  auto changed = run(sql, values);
  if (!changed) return changed.error();
  return Ok{};
}

Result<std::vector<SqlValue>> Database::column(std::string_view sql,
                                               const std::vector<SqlValue>& values) {
  auto statement = prepare(sql);
  if (!statement) return statement.error();
  if (auto bound = statement.value().bindAll(values); !bound) return bound.error();
  std::vector<SqlValue> out;
  while (true) {
    auto row = statement.value().step();
    if (!row) return row.error();
    if (!row.value()) break;
    out.push_back(statement.value().column(0));
  }
  return out;
}

}  // namespace zelvora::backend::store
