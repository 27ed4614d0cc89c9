#include "customers/loyalty_reward_store.hpp"

#include <string>

#include "accounts/audit_log_store.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

constexpr std::string_view kRewardColumns =
    "SELECT id,name,description,points_cost,reward_type,reward_value_micros,product_barcode,"
    "applicable_categories_json,active,max_redemptions,times_redeemed,created_at,version FROM loyalty_rewards ";

std::string reward_query(std::string_view condition) { return std::string(kRewardColumns) + std::string(condition); }

struct RedeemRequest {
  std::string customer_id;
  std::string reward_id;
};

POS_RECORD(RedeemRequest, "RedeemRequest", field("customer_id", &RedeemRequest::customer_id, required),
           field("reward_id", &RedeemRequest::reward_id, required));

// The input as the table keeps it.
struct StoredReward {
  std::string name;
  std::string description;
  std::int64_t micros = 0;
  std::optional<std::string> barcode;
  std::string categories_json;
};

Result<StoredReward> stored_form(const LoyaltyRewardInput& input) {
  StoredReward stored{.name = std::string(db::trim_unicode(input.name)),
                      .description = std::string(db::trim_unicode(input.description)),
                      .micros = TRY(reward_value_to_micros(input.reward_value)),
                      .barcode = std::nullopt,
                      .categories_json = json::to_text(input.applicable_categories)};
  if (input.product_barcode) {
    const auto barcode = db::trim_unicode(*input.product_barcode);
    if (!barcode.empty()) stored.barcode = std::string(barcode);
  }
  return stored;
}

Result<void> check_input(db::Connection& connection, const LoyaltyRewardInput& input) {
  TRY(validate_loyalty_reward_input(input));
  return check_reward_product_exists(connection, input);
}

Result<LoyaltyRewardRecord> reward_by_id(db::Connection& connection, std::string_view id) {
  return db::query_row(connection, reward_query("WHERE id=?1"), {id}, read_loyalty_reward_row);
}

Result<LoyaltyRewardRecord> live_reward(db::Connection& connection, std::string_view id) {
  return db::query_row(connection, reward_query("WHERE id=?1 AND deleted_at IS NULL"), {id}, read_loyalty_reward_row);
}

Result<void> audit(db::Connection& connection, accounts::AuditRow row, std::chrono::system_clock::time_point now) {
  TRY(accounts::insert_audit_log_entry(connection, row, now));
  return {};
}

}  // namespace

Result<LoyaltyRewardRecord> read_loyalty_reward_row(const db::Row& row) {
  LoyaltyRewardRecord record;
  record.id = TRY(row.get_text(0));
  record.name = TRY(row.get_text(1));
  record.description = TRY(row.get_text(2));
  record.points_cost = TRY(row.get_int64(3));
  record.reward_type = TRY(row.get_text(4));
  record.reward_value = static_cast<double>(TRY(row.get_int64(5))) / 1'000'000.0;
  record.product_barcode = TRY(row.get_optional_text(6));
  // A damaged category list reads as none rather than hiding the reward.
  auto categories = json::parse_json_string_list(TRY(row.get_text(7)));
  if (categories) record.applicable_categories = std::move(*categories);
  record.active = TRY(row.get_int64(8)) == 1;
  record.max_redemptions = TRY(row.get_int64(9));
  record.times_redeemed = TRY(row.get_int64(10));
  record.created_at = TRY(row.get_text(11));
  record.version = TRY(row.get_int64(12));
  return record;
}

Result<void> check_reward_product_exists(db::Connection& connection, const LoyaltyRewardInput& input) {
  if (!input.product_barcode) return {};
  const auto barcode = db::trim_unicode(*input.product_barcode);
  if (barcode.empty()) return {};
  const auto found =
      TRY(db::query_row(connection, "SELECT COUNT(*)>0 FROM products WHERE barcode=?1", {barcode}, db::read_int64));
  if (found == 0) return history::refuse("LOYALTY_REWARD_PRODUCT_NOT_FOUND");
  return {};
}

Result<std::vector<LoyaltyRewardRecord>> load_loyalty_rewards(db::Connection& connection) {
  return db::query_rows(connection, reward_query("WHERE deleted_at IS NULL ORDER BY created_at DESC,id DESC"), {},
                        read_loyalty_reward_row);
}

Result<LoyaltyRewardRecord> create_loyalty_reward(db::Connection& connection, const LoyaltyRewardInput& input,
                                                  std::string_view idempotency_key, std::string_view actor_name,
                                                  std::chrono::system_clock::time_point now) {
  TRY(check_input(connection, input));
  const std::string key(db::trim_unicode(idempotency_key));
  if (key.empty()) return history::refuse("IDEMPOTENCY_KEY_REQUIRED");
  const auto hash = loyalty_request_hash(json::to_text(input));
  if (const auto stored = TRY(find_loyalty_operation(connection, key, "reward_create", hash)))
    return read_stored_result<LoyaltyRewardRecord>(*stored);

  const auto stored = TRY(stored_form(input));
  const auto id = history::new_rewind_id("loyalty-reward");
  const auto at = loyalty_time(now);
  TRY(db::conn_execute(connection,
                       "INSERT INTO loyalty_rewards(id,name,description,points_cost,reward_type,reward_value_micros,"
                       "product_barcode,applicable_categories_json,active,max_redemptions,times_redeemed,created_at,"
                       "updated_at,version) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,0,?11,?11,1)",
                       {id, stored.name, stored.description, input.points_cost, input.reward_type, stored.micros,
                        stored.barcode, stored.categories_json, input.active, input.max_redemptions, at}));
  auto record = TRY(reward_by_id(connection, id));
  const auto text = json::to_text(record);
  TRY(store_loyalty_operation(connection, key, "reward_create", hash, text, at));
  TRY(audit(connection,
            accounts::AuditRow{.action = "loyalty.reward_created",
                               .user = std::string(actor_name),
                               .details = "Created loyalty reward " + record.name,
                               .entity_type = "loyalty_reward",
                               .entity_id = id,
                               .old_value = std::nullopt,
                               .new_value = text,
                               .severity = "info"},
            now));
  return record;
}

Result<LoyaltyRewardRecord> update_loyalty_reward(db::Connection& connection, std::string_view reward_id,
                                                  std::int64_t expected_version, const LoyaltyRewardInput& input,
                                                  std::string_view actor_name,
                                                  std::chrono::system_clock::time_point now) {
  TRY(check_input(connection, input));
  const auto before = TRY(live_reward(connection, reward_id));
  const auto stored = TRY(stored_form(input));
  const auto at = loyalty_time(now);
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE loyalty_rewards SET name=?1,description=?2,points_cost=?3,reward_type=?4,reward_value_micros=?5,"
      "product_barcode=?6,applicable_categories_json=?7,active=?8,max_redemptions=?9,updated_at=?10,"
      "version=version+1 WHERE id=?11 AND deleted_at IS NULL AND version=?12",
      {stored.name, stored.description, input.points_cost, input.reward_type, stored.micros, stored.barcode,
       stored.categories_json, input.active, input.max_redemptions, at, reward_id, expected_version}));
  if (changed != 1) return history::refuse("LOYALTY_REWARD_VERSION_CONFLICT");
  auto after = TRY(reward_by_id(connection, reward_id));
  TRY(audit(connection,
            accounts::AuditRow{.action = "loyalty.reward_updated",
                               .user = std::string(actor_name),
                               .details = "Updated loyalty reward " + after.name,
                               .entity_type = "loyalty_reward",
                               .entity_id = std::string(reward_id),
                               .old_value = json::to_text(before),
                               .new_value = json::to_text(after),
                               .severity = "info"},
            now));
  return after;
}

Result<bool> archive_loyalty_reward(db::Connection& connection, std::string_view reward_id,
                                    std::int64_t expected_version, std::string_view actor_name,
                                    std::chrono::system_clock::time_point now) {
  const auto at = loyalty_time(now);
  const auto changed = TRY(db::conn_execute(connection,
                                            "UPDATE loyalty_rewards SET active=0,deleted_at=?1,updated_at=?1,"
                                            "version=version+1 WHERE id=?2 AND deleted_at IS NULL AND version=?3",
                                            {at, reward_id, expected_version}));
  if (changed != 1) return history::refuse("LOYALTY_REWARD_VERSION_CONFLICT");
  TRY(audit(connection,
            accounts::AuditRow{.action = "loyalty.reward_deleted",
                               .user = std::string(actor_name),
                               .details = "Archived a loyalty reward",
                               .entity_type = "loyalty_reward",
                               .entity_id = std::string(reward_id),
                               .old_value = std::nullopt,
                               .new_value = json::json_value_to_text(json::Value::object({{"deleted_at", at}})),
                               .severity = "warning"},
            now));
  return true;
}

Result<LoyaltyTransactionRecord> redeem_loyalty_reward(db::Connection& connection, std::string_view customer_id,
                                                       std::string_view reward_id, std::string_view idempotency_key,
                                                       const LoyaltyActor& actor,
                                                       std::chrono::system_clock::time_point now) {
  const std::string customer_key(db::trim_unicode(customer_id));
  const std::string reward_key(db::trim_unicode(reward_id));
  const std::string key(db::trim_unicode(idempotency_key));
  if (customer_key.empty() || reward_key.empty() || key.empty())
    return history::refuse("LOYALTY_REDEMPTION_INPUT_REQUIRED");
  const auto hash = loyalty_request_hash(json::to_text(RedeemRequest{customer_key, reward_key}));
  if (const auto stored = TRY(find_loyalty_operation(connection, key, "redeem", hash)))
    return read_stored_result<LoyaltyTransactionRecord>(*stored);

  const auto customer = TRY(find_loyalty_customer(connection, customer_key));
  const auto reward = live_reward(connection, reward_key);
  if (!reward) return history::refuse("LOYALTY_REWARD_NOT_FOUND");
  if (!reward->active) return history::refuse("LOYALTY_REWARD_INACTIVE");
  if (customer.balance < reward->points_cost) return history::refuse("LOYALTY_POINTS_INSUFFICIENT");
  if (reward->max_redemptions > 0 && reward->times_redeemed >= reward->max_redemptions)
    return history::refuse("LOYALTY_REWARD_LIMIT_REACHED");
  const auto balance = customer.balance - reward->points_cost;
  const auto at = loyalty_time(now);
  const auto customer_changed = TRY(db::conn_execute(
      connection,
      "UPDATE customers SET loyalty_points=?1,version=version+1,updated_at=?2 WHERE id=?3 AND loyalty_points=?4 AND "
      "deleted_at IS NULL",
      {balance, at, customer.row_id, customer.balance}));
  const auto reward_changed = TRY(db::conn_execute(
      connection,
      "UPDATE loyalty_rewards SET times_redeemed=times_redeemed+1,updated_at=?1,version=version+1 WHERE id=?2 AND "
      "version=?3 AND active=1 AND deleted_at IS NULL AND (max_redemptions=0 OR times_redeemed<max_redemptions)",
      {at, reward_key, reward->version}));
  if (customer_changed != 1 || reward_changed != 1) return history::refuse("LOYALTY_REDEMPTION_CONFLICT");
  auto record = TRY(insert_ledger_entry(connection, LedgerEntry{.customer_row_id = customer.row_id,
                                                                .customer_id = customer_key,
                                                                .customer_name = customer.name,
                                                                .type = "redeem",
                                                                .points = -reward->points_cost,
                                                                .balance_after = balance,
                                                                .reference = "Redeemed: " + reward->name,
                                                                .sale_id = std::nullopt,
                                                                .reward_id = reward_key,
                                                                .created_at = at,
                                                                .actor = actor}));
  TRY(store_loyalty_operation(connection, key, "redeem", hash, json::to_text(record), at));
  TRY(audit(connection,
            accounts::AuditRow{
                .action = "loyalty.reward_redeemed",
                .user = actor.name,
                .details = "Redeemed " + reward->name + " for " + customer.name,
                .entity_type = "customer",
                .entity_id = customer_key,
                .old_value = json::json_value_to_text(json::Value::object({{"loyalty_points", customer.balance}})),
                .new_value = json::json_value_to_text(
                    json::Value::object({{"loyalty_points", balance}, {"reward_id", reward_key}})),
                .severity = "info"},
            now));
  return record;
}

Result<std::vector<LoyaltyRewardRecord>> db_loyalty_list_rewards(db::Database& db) {
  auto guard = TRY(db.conn());
  return load_loyalty_rewards(*guard);
}

Result<LoyaltyRewardRecord> db_loyalty_create_reward(db::Database& db, const LoyaltyRewardInput& input,
                                                     std::string_view idempotency_key, std::string_view actor_name,
                                                     std::chrono::system_clock::time_point now) {
  return run_loyalty_write<LoyaltyRewardRecord>(db, [&](db::Connection& connection) {
    return create_loyalty_reward(connection, input, idempotency_key, actor_name, now);
  });
}

Result<LoyaltyRewardRecord> db_loyalty_update_reward(db::Database& db, std::string_view reward_id,
                                                     std::int64_t expected_version, const LoyaltyRewardInput& input,
                                                     std::string_view actor_name,
                                                     std::chrono::system_clock::time_point now) {
  return run_loyalty_write<LoyaltyRewardRecord>(db, [&](db::Connection& connection) {
    return update_loyalty_reward(connection, reward_id, expected_version, input, actor_name, now);
  });
}

Result<bool> db_loyalty_delete_reward(db::Database& db, std::string_view reward_id, std::int64_t expected_version,
                                      std::string_view actor_name, std::chrono::system_clock::time_point now) {
  return run_loyalty_write<bool>(db, [&](db::Connection& connection) {
    return archive_loyalty_reward(connection, reward_id, expected_version, actor_name, now);
  });
}

Result<LoyaltyTransactionRecord> db_loyalty_redeem_reward(db::Database& db, std::string_view customer_id,
                                                          std::string_view reward_id, std::string_view idempotency_key,
                                                          const LoyaltyActor& actor,
                                                          std::chrono::system_clock::time_point now) {
  return run_loyalty_write<LoyaltyTransactionRecord>(db, [&](db::Connection& connection) {
    return redeem_loyalty_reward(connection, customer_id, reward_id, idempotency_key, actor, now);
  });
}

}  // namespace pos::customers
