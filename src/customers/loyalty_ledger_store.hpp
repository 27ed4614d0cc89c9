// What every operation that moves a loyalty balance shares: finding the one
// live customer of a public id, writing a ledger row, the idempotency
// bookkeeping in `loyalty_operations`, and the immediate transaction around
// the work.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "customers/loyalty_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/transaction.hpp"
#include "history/rewind_common.hpp"
#include "json/json.hpp"

namespace pos::customers {

// The user a loyalty change is written under; the id is absent for a sale
// without a known cashier.
struct LoyaltyActor {
  std::optional<std::int64_t> user_id;
  std::string name;
};

struct LoyaltyCustomer {
  std::int64_t row_id = 0;
  std::string name;
  std::int64_t balance = 0;
};

// Exactly one live customer with this public id, else "CUSTOMER_NOT_FOUND" or
// "CUSTOMER_ID_NOT_UNIQUE".
Result<LoyaltyCustomer> find_loyalty_customer(db::Connection& connection, std::string_view customer_id);

// One ledger row as the writers hand it over; `created_at` is the RFC 3339 time.
struct LedgerEntry {
  std::int64_t customer_row_id = 0;
  std::string customer_id;
  std::string customer_name;
  std::string type;
  std::int64_t points = 0;
  std::int64_t balance_after = 0;
  std::string reference;
  std::optional<std::int64_t> sale_id;
  std::optional<std::string> reward_id;
  std::string created_at;
  LoyaltyActor actor;
};

// Inserts the row under a new "loyalty-tx" id and answers its record.
Result<LoyaltyTransactionRecord> insert_ledger_entry(db::Connection& connection, const LedgerEntry& entry);

// The time form of every loyalty write: RFC 3339, UTC, "+00:00".
std::string loyalty_time(std::chrono::system_clock::time_point at);

// The fingerprint of a request: SHA-256 of its compact JSON text, lower hex.
std::string loyalty_request_hash(std::string_view request_text);

// The stored result under `key` when it was stored by the same kind for the
// same request; none when the key is new; "IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"
// when it belongs to another kind or request.
Result<std::optional<std::string>> find_loyalty_operation(db::Connection& connection, std::string_view key,
                                                          std::string_view kind, std::string_view hash);

// Reads a stored result back; a text that does not read is
// "LOYALTY_STORED_OPERATION_INVALID".
template <class T>
Result<T> read_stored_result(std::string_view text) {
  auto value = json::from_text<T>(text);
  if (!value) return history::refuse("LOYALTY_STORED_OPERATION_INVALID");
  return std::move(*value);
}

Result<void> store_loyalty_operation(db::Connection& connection, std::string_view key, std::string_view kind,
                                     std::string_view hash, std::string_view result_json, std::string_view at);

// Takes the connection, runs `work` inside "BEGIN IMMEDIATE" and commits; any
// failure rolls everything back and is answered unchanged.
template <class T>
Result<T> run_loyalty_write(db::Database& db, const std::function<Result<T>(db::Connection&)>& work) {
  auto guard = TRY(db.conn());
  auto transaction = TRY(db::Transaction::immediate(*guard));
  auto result = TRY(work(*guard));
  TRY(transaction.commit());
  return result;
}

}  // namespace pos::customers
