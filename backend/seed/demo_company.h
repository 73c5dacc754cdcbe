#pragma once

// The demo company: Arabic names, SYP at 11500 per dollar, one manager, three drivers
// with different rights, six product groups with sixty products (cartons and pieces, and
// goods by the kilogram; SYP and USD prices; stock), eighty shops across the As-Suwayda
// region with balances and credit limits, a route for every weekday per driver, and a few days of
// posted invoices so that the workspaces have history to show. Pure: randomness, ids,
// passwords and the time come from the caller.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace zelvora::backend::seed {

struct DemoAccount {
  std::string role;
  std::string username;
  std::string password;
  std::string userId;
};

struct DemoRow {
  std::string table;
  nlohmann::json row;
};

struct DemoCompany {
  std::vector<DemoAccount> accounts;  // the manager first, then the drivers
  std::vector<DemoRow> rows;          // in an order that inserts cleanly
};

struct DemoInputs {
  int ordinal = 1;  // the n-th demo company: user names carry it
  std::int64_t nowMs = 0;
  std::function<std::string()> newId;
  std::function<std::string()> newPassword;
  std::uint64_t seed = 1;
};

DemoCompany makeDemoCompany(const DemoInputs& inputs);

// User names of the n-th demo company, the manager first.
std::vector<std::string> demoUsernames(int ordinal);

}  // namespace zelvora::backend::seed
