// Taking a sale out of the books, putting it back, and giving it to another
// cashier. Each write runs in one immediate transaction under one hold of the
// connection: a failure leaves the sale, its lines, the stock, the history
// and the floor tables as they were.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "sales/deleted_sale_record.hpp"

namespace pos::sales {

// Runs on the deletion's open transaction just before its commit (the owner
// approval is consumed there, so the two commit together).
using BeforeDeletionCommit = std::function<Result<void>(db::Connection&)>;

struct SaleDeletion {
  std::int64_t sale_id = 0;
  std::optional<std::string> reason;  // kept as given, NULL when none
  std::string actor;                  // the signed-in user, for the audit entry
  std::chrono::system_clock::time_point now;
};

// Refuses taxed sales and sales whose effects beyond stock cannot be undone;
// copies the sale and its lines into the history, puts the goods back where
// they were taken from (product, variant, batch, cost layers), frees the
// restaurant table it held, drops its plain split tenders, lines and row,
// and audits. `deleted_at` of the answer is the local time of `now`.
Result<DeletedSale> db_delete_sale(db::Database& db, const SaleDeletion& deletion,
                                   const BeforeDeletionCommit& before_commit = {});

// The new sale a restore made.
struct RestoredSale {
  std::int64_t id = 0;
  std::string timestamp;
  std::string device_id;
  double total_amount = 0.0;
  std::int32_t items_count = 0;
};

// Turns a history row into a new completed cash sale stamped with the local
// time of `now`, takes its goods again and removes the row.
Result<RestoredSale> db_restore_sale(db::Database& db, std::int64_t deleted_sale_id, std::string_view actor,
                                     std::chrono::system_clock::time_point now);

// Gives the sale to cashier `cashier_id` and writes the "sale.reassigned" entry.
Result<void> db_assign_sale_to_user(db::Database& db, std::int64_t sale_id, std::int64_t cashier_id,
                                    std::string_view actor, std::chrono::system_clock::time_point now);

// Every history row, most recently deleted first.
Result<std::vector<DeletedSale>> db_get_deleted_sales_history(db::Database& db);

// The sale's total in cents; "Query returned no rows" for no sale.
Result<std::int64_t> select_sale_total_cents(db::Database& db, std::int64_t sale_id);

}  // namespace pos::sales
