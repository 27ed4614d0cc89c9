// The catalogue of loyalty rewards and their redemption. Creation and
// redemption are idempotent under their key; update and archiving check the
// caller's expected version. Redeeming takes the points and counts the
// redemption; applying a reward at the till is the user interface's matter.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "customers/loyalty_ledger_store.hpp"
#include "customers/loyalty_records.hpp"
#include "customers/loyalty_reward_rules.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"

namespace pos::customers {

// One row of the reward query (13 columns, `reward_value_micros` sixth).
Result<LoyaltyRewardRecord> read_loyalty_reward_row(const db::Row& row);

// A non-blank barcode must name a product, else "LOYALTY_REWARD_PRODUCT_NOT_FOUND".
Result<void> check_reward_product_exists(db::Connection& connection, const LoyaltyRewardInput& input);

// Every reward not archived, newest first.
Result<std::vector<LoyaltyRewardRecord>> load_loyalty_rewards(db::Connection& connection);

Result<LoyaltyRewardRecord> create_loyalty_reward(db::Connection& connection, const LoyaltyRewardInput& input,
                                                  std::string_view idempotency_key, std::string_view actor_name,
                                                  std::chrono::system_clock::time_point now);
Result<LoyaltyRewardRecord> update_loyalty_reward(db::Connection& connection, std::string_view reward_id,
                                                  std::int64_t expected_version, const LoyaltyRewardInput& input,
                                                  std::string_view actor_name,
                                                  std::chrono::system_clock::time_point now);
Result<bool> archive_loyalty_reward(db::Connection& connection, std::string_view reward_id,
                                    std::int64_t expected_version, std::string_view actor_name,
                                    std::chrono::system_clock::time_point now);
Result<LoyaltyTransactionRecord> redeem_loyalty_reward(db::Connection& connection, std::string_view customer_id,
                                                       std::string_view reward_id, std::string_view idempotency_key,
                                                       const LoyaltyActor& actor,
                                                       std::chrono::system_clock::time_point now);

// The same, each taking the connection; the writes in one immediate transaction.
Result<std::vector<LoyaltyRewardRecord>> db_loyalty_list_rewards(db::Database& db);
Result<LoyaltyRewardRecord> db_loyalty_create_reward(db::Database& db, const LoyaltyRewardInput& input,
                                                     std::string_view idempotency_key, std::string_view actor_name,
                                                     std::chrono::system_clock::time_point now);
Result<LoyaltyRewardRecord> db_loyalty_update_reward(db::Database& db, std::string_view reward_id,
                                                     std::int64_t expected_version, const LoyaltyRewardInput& input,
                                                     std::string_view actor_name,
                                                     std::chrono::system_clock::time_point now);
Result<bool> db_loyalty_delete_reward(db::Database& db, std::string_view reward_id, std::int64_t expected_version,
                                      std::string_view actor_name, std::chrono::system_clock::time_point now);
Result<LoyaltyTransactionRecord> db_loyalty_redeem_reward(db::Database& db, std::string_view customer_id,
                                                          std::string_view reward_id, std::string_view idempotency_key,
                                                          const LoyaltyActor& actor,
                                                          std::chrono::system_clock::time_point now);

}  // namespace pos::customers
