#pragma once

// One SQLite connection with its statements. A connection belongs to one thread; the
// server opens one per worker. Every SQL text the stand-in runs is written in this
// folder, with values always bound, never spliced in.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "backend/core/fault.h"
#include "common/result.h"

namespace zelvora::backend::store {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

  // Binds the values to ?1, ?2, ... in order.
  Result<Ok> bindAll(const std::vector<SqlValue>& values);
  // True while a row is available.
  Result<bool> step();

  int columnCount() const;
  SqlValue column(int index) const;
  std::string text(int index) const;
  std::int64_t integer(int index) const;
  bool isNull(int index) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class Database {
 public:
  // Opens (creating when missing) and configures the connection: write-ahead log,
  // foreign keys, a busy wait. ":memory:" gives a private in-memory database.
  static Result<Database> open(const std::string& path);

  Result<Ok> exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  // Runs one statement to its end; answers the number of rows it changed.
  Result<std::int64_t> run(std::string_view sql, const std::vector<SqlValue>& values = {});
  // Runs one statement to its end when only success matters.
  Result<Ok> execute(std::string_view sql, const std::vector<SqlValue>& values = {});
  // The first column of every row.
  Result<std::vector<SqlValue>> column(std::string_view sql,
                                       const std::vector<SqlValue>& values = {});

  sqlite3* handle() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Database(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Closer> db_;
};

// The error of the connection's last failed call, classified.
Error sqliteError(sqlite3* db, int rc);

// Runs `work` inside BEGIN IMMEDIATE ... COMMIT; any error rolls everything back.
template <typename Work>
auto inTransaction(Database& db, Work&& work) -> decltype(work()) {
  if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun) return begun.error();
  auto result = work();
  if (!result) {
    (void)db.exec("ROLLBACK");
    return result;
  }
  if (auto committed = db.exec("COMMIT"); !committed) {
    (void)db.exec("ROLLBACK");
    return committed.error();
  }
  return result;
}

// The SQL expression of the current instant in the stored form (UTC, milliseconds).
inline constexpr std::string_view kNowSql = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

}  // namespace zelvora::backend::store
