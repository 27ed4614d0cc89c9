// Creating orders and moving them between statuses, each an idempotent
// operation under the caller's key, on a connection the caller holds inside
// an open write transaction (the command opens "BEGIN IMMEDIATE").
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "purchasing/purchase_order_records.hpp"

namespace pos::purchasing {

// The user the operation acts for: always the signed-in session user.
struct PoActor {
  std::int64_t id = 0;
  std::string name;
};

// "PO-<UTC year>-<counter, six digits at least>". Draws from the year's
// counter, skipping numbers any order already holds; every draw raises the
// counter. Must run inside the caller's transaction.
Result<std::string> next_po_number(db::Connection& connection, std::chrono::system_clock::time_point now);

// The stored answer under `key`: none when the key is new, the stored record
// when kind and hash match, IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST
// otherwise.
Result<std::optional<PurchaseOrderRecord>> find_purchase_order_operation(db::Connection& connection,
                                                                         std::string_view key,
                                                                         std::string_view kind,
                                                                         std::string_view request_hash);

// Stores the answer under `key`, as the last write of the operation; a key
// already present fails the insert and with it the operation.
Result<void> record_purchase_order_operation(db::Connection& connection, std::string_view key,
                                             std::string_view kind, std::string_view request_hash,
                                             std::string_view result_json, std::chrono::system_clock::time_point now);

// A new draft order (key trimmed) or the stored answer of an earlier call.
Result<PurchaseOrderRecord> create_purchase_order(db::Connection& connection, const CreatePurchaseOrderInput& input,
                                                  std::string_view idempotency_key, const PoActor& actor,
                                                  std::chrono::system_clock::time_point now);

// draft → sent | cancelled, sent | partial → cancelled, under the version the
// caller last saw (key used as given), or the stored answer of an earlier call.
Result<PurchaseOrderRecord> transition_purchase_order(db::Connection& connection, std::string_view id,
                                                      std::int64_t expected_version, std::string_view status,
                                                      std::string_view idempotency_key, const PoActor& actor,
                                                      std::chrono::system_clock::time_point now);

// The commands' database sides: each takes the connection lock and runs its
// operation inside "BEGIN IMMEDIATE", so every write of one call (the number
// counter included) is kept or undone together.
Result<PurchaseOrderRecord> db_purchase_order_create(db::Database& db, const CreatePurchaseOrderInput& input,
                                                     std::string_view idempotency_key, const PoActor& actor,
                                                     std::chrono::system_clock::time_point now);
Result<PurchaseOrderRecord> db_purchase_order_transition(db::Database& db, std::string_view id,
                                                         std::int64_t expected_version, std::string_view status,
                                                         std::string_view idempotency_key, const PoActor& actor,
                                                         std::chrono::system_clock::time_point now);
// One order under the lock, no transaction.
Result<PurchaseOrderRecord> db_purchase_order_get(db::Database& db, std::string_view id);

}  // namespace pos::purchasing
