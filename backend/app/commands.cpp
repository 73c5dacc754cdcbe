/*
 * Carries out the commands, from parsed options to an exit status. Serving, seeding and account
 * listing open the database through a helper that also migrates it, while the check opens it as it
 * is, so that an outdated schema is reported and not changed. Failures go through one function
 * that writes to standard error and yields 1; results go to standard output. Serving builds its
 * parts in the order they depend on each other: migrated database, secret, workers, realtime
 * service, then the network server that refers to them.
 */
#include "backend/app/commands.h"

#include <filesystem>
#include <iostream>

#include "backend/app/router.h"
#include "backend/auth/auth_context.h"
#include "backend/auth/password.h"
#include "backend/auth/secret_file.h"
#include "backend/core/instant.h"
#include "backend/http/server.h"
#include "backend/http/worker_pool.h"
#include "backend/realtime/realtime_service.h"
#include "backend/seed/seeder.h"
#include "backend/store/account_rights.h"
#include "backend/store/invariants.h"
#include "backend/store/schema.h"

namespace zelvora::backend::app {

namespace {

constexpr unsigned kWorkers = 4;

int failWith(const std::string& message) {
  std::cerr << "zelvora-backend: " << message << "\n";
  return 1;
}

// Opens the file and brings its schema up to date.
Result<store::Database> openMigrated(const std::string& path) {
  // Either failure names the path and the cause, so callers hand the message to failWith as it is.
  auto db = store::Database::open(path);
  if (!db) return Error{"cannot open database " + path + ": " + db.error().message};
  if (auto migrated = store::migrate(db.value()); !migrated) {
    return Error{"cannot use database " + path + ": " + migrated.error().message};
  }
  return db;
}

}  // namespace

int runServe(const ServeOptions& options) {
  // This connection does the migration and must come first: the connections opened below for the
  // workers and the realtime service do not migrate.
  auto db = openMigrated(options.db);
  if (!db) return failWith(db.error().message);
  auto secret = auth::loadOrCreateSecret(options.jwtSecretFile);
  if (!secret) return failWith(secret.error().message);

  // The request handler keeps a reference to this context, so it is declared before the server and
  // outlives it.
  auth::AuthContext context{options.publishableKey,
                            auth::SessionIssuer(secret.value(), systemNowMillis)};
  (void)auth::decoyPasswordHash();  // made now, so that no sign-in pays for it

  // The callback opens a new connection to the same file each time it is called, so it shares none
  // with the code here.
  auto workers = http::WorkerPool::start(
      kWorkers, [&]() -> Result<store::Database> { return store::Database::open(options.db); });
  if (!workers)
    return failWith("cannot open database " + options.db + ": " + workers.error().message);

  auto realtimeDb = store::Database::open(options.db);
  if (!realtimeDb)
    return failWith("cannot open database " + options.db + ": " + realtimeDb.error().message);
  // The connection is moved in, which leaves realtimeDb unusable from here on. The secret and the
  // key come from the context, so sockets are judged by the same credentials as HTTP requests.
  realtime::RealtimeService realtime(std::move(realtimeDb.value()), context.sessions.secret(),
                                     context.publishableKey, systemNowMillis);

  // The status lives outside the block, because the server is destroyed at its end, while the
  // realtime service, the workers and the context it refers to still exist.
  int status = 0;
  {
    http::HttpServer server(
        [&context](const http::Request& request, store::Database& worker) {
          return route(request, worker, context);
        },
        *workers.value());
    server.acceptWebSockets("/realtime/v1/websocket",
                            {[&realtime](const auto& request, const std::string& peer) {
                               return realtime.admit(request, peer);
                             },
                             [&realtime](auto socket, auto request) {
                               realtime.accept(std::move(socket), std::move(request));
                             }});
    auto port = server.listen(options.port);
    // A failed listen sets the status and does not return, so that control still reaches the stop
    // of the workers below.
    if (!port) {
      status = failWith(port.error().message);
    } else {
      // Prints the port that listen reported, not the requested one, which may be 0. std::endl
      // flushes, so a process waiting on a pipe sees the line before run() takes over.
      std::cout << "READY http://127.0.0.1:" << port.value() << std::endl;
      if (auto served = server.run(); !served) status = failWith(served.error().message);
    }
    // Workers end before the server, so that none posts into a destroyed network loop.
    workers.value()->stop();
  }
  return status;
}

int runSeedDemo(const SeedOptions& options) {
  auto db = openMigrated(options.db);
  if (!db) return failWith(db.error().message);
  // Both seeders get the password as an optional, so they can tell an absent flag from a given
  // one.
  auto accounts = options.empty
                      ? seed::seedEmptyCompany(db.value(), options.password, systemNowMillis())
                      : seed::seedDemoCompany(db.value(), options.password, systemNowMillis());
  if (!accounts) return failWith("cannot seed " + options.db + ": " + accounts.error().message);
  // The three words are separated by single spaces, which is why the command line refuses a
  // password containing whitespace.
  for (const auto& account : accounts.value()) {
    std::cout << account.role << " " << account.username << " " << account.password << "\n";
  }
  std::cout.flush();
  return 0;
}

int runCheck(const CheckOptions& options) {
  std::error_code error;
  // Tested before opening, so that a mistyped path gets a message of its own. With the error_code
  // overload a file system failure does not throw; it counts as no file.
  if (!std::filesystem::is_regular_file(options.db, error)) {
    return failWith("no database file at " + options.db);
  }
  auto db = store::Database::open(options.db);
  if (!db) return failWith("cannot open database " + options.db + ": " + db.error().message);
  auto integrity = db.value().column("PRAGMA integrity_check");
  if (!integrity)
    return failWith("cannot read database " + options.db + ": " + integrity.error().message);
  // SQLite answers one row "ok" for a sound file and otherwise rows that describe the damage, so
  // the first row decides. An empty answer or a value that is not text leaves the pointer null and
  // is reported as "no verdict".
  const auto* verdict =
      integrity.value().empty() ? nullptr : std::get_if<std::string>(&integrity.value()[0]);
  if (verdict == nullptr || *verdict != "ok") {
    return failWith("database " + options.db +
                    " is damaged: " + (verdict ? *verdict : "no verdict"));
  }
  auto version = store::schemaVersion(db.value());
  if (!version) return failWith(version.error().message);
  // Any difference is refused, older or newer: if the latest version were 5, files at 4 and at 6
  // would both fail. The invariants are looked at only once the versions agree.
  if (version.value() != store::latestSchemaVersion()) {
    return failWith("database " + options.db + " has schema version " +
                    std::to_string(version.value()) + ", this server expects " +
                    std::to_string(store::latestSchemaVersion()));
  }
  auto violations = store::findInvariantViolations(db.value());
  if (!violations)
    return failWith("cannot check " + options.db + ": " + violations.error().message);
  if (!violations.value().empty()) {
    // Each violation gets its own line on standard error, ahead of the closing message with their
    // number.
    for (const auto& violation : violations.value()) std::cerr << violation << "\n";
    return failWith("database " + options.db + " breaks " +
                    std::to_string(violations.value().size()) +
                    " invariant(s): running figures differ from their documents");
  }
  std::cout << "OK " << options.db << "\n";
  return 0;
}

int runAccounts(const AccountsOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(options.db, error)) {
    return failWith("no database file at " + options.db);
  }
  // Unlike the check, this may change the file by migrating it. The test above keeps a mistyped
  // path from getting this far.
  auto db = openMigrated(options.db);
  if (!db) return failWith(db.error().message);
  auto accounts = store::activeAccountRights(db.value());
  if (!accounts) return failWith("cannot read " + options.db + ": " + accounts.error().message);
  // One account a line: the user name, a tab, what it may do.
  for (const auto& account : accounts.value()) {
    std::cout << account.username << "\t" << store::describeRights(account) << "\n";
  }
  std::cout.flush();
  return 0;
}

}  // namespace zelvora::backend::app
