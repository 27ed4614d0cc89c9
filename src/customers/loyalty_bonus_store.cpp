#include "customers/loyalty_bonus_store.hpp"

#include <string>

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

struct BonusRequest {
  std::string customer_id;
  std::int64_t points = 0;
  std::string reference;
};

POS_RECORD(BonusRequest, "BonusRequest", field("customer_id", &BonusRequest::customer_id, required),
           field("points", &BonusRequest::points, required), field("reference", &BonusRequest::reference, required));

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

}  // namespace

Result<LoyaltyTransactionRecord> adjust_loyalty_points(db::Connection& connection, std::string_view customer_id,
                                                       std::int64_t points, std::string_view reference,
                                                       std::string_view idempotency_key, const LoyaltyActor& actor,
                                                       std::chrono::system_clock::time_point now) {
  const std::string id(db::trim_unicode(customer_id));
  const std::string reason(db::trim_unicode(reference));
  const std::string key(db::trim_unicode(idempotency_key));
  if (id.empty() || key.empty()) return history::refuse("CUSTOMER_AND_IDEMPOTENCY_KEY_REQUIRED");
  if (points < 1 || points > 100'000'000) return history::refuse("LOYALTY_BONUS_POINTS_INVALID");
  const auto reason_length = character_count(reason);
  if (reason_length < 3 || reason_length > 500) return history::refuse("LOYALTY_BONUS_REASON_INVALID");
  const auto hash = loyalty_request_hash(json::to_text(BonusRequest{id, points, reason}));
  if (const auto stored = TRY(find_loyalty_operation(connection, key, "bonus", hash)))
    return read_stored_result<LoyaltyTransactionRecord>(*stored);

  const auto customer = TRY(find_loyalty_customer(connection, id));
  std::int64_t balance = 0;
  if (__builtin_add_overflow(customer.balance, points, &balance)) return history::refuse("LOYALTY_BALANCE_OVERFLOW");
  const auto at = loyalty_time(now);
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE customers SET loyalty_points=?1,version=version+1,updated_at=?2 WHERE customer_id=?3 AND deleted_at IS "
      "NULL AND loyalty_points=?4",
      {balance, at, id, customer.balance}));
  if (changed != 1) return history::refuse("CUSTOMER_LOYALTY_CONFLICT");
  auto record = TRY(insert_ledger_entry(connection, LedgerEntry{.customer_row_id = customer.row_id,
                                                                .customer_id = id,
                                                                .customer_name = customer.name,
                                                                .type = "bonus",
                                                                .points = points,
                                                                .balance_after = balance,
                                                                .reference = reason,
                                                                .sale_id = std::nullopt,
                                                                .reward_id = std::nullopt,
                                                                .created_at = at,
                                                                .actor = actor}));
  TRY(store_loyalty_operation(connection, key, "bonus", hash, json::to_text(record), at));
  TRY(accounts::insert_audit_log_entry(
      connection,
      accounts::AuditRow{
          .action = "loyalty.bonus_added",
          .user = actor.name,
          .details = "Added " + std::to_string(points) + " loyalty points to " + customer.name,
          .entity_type = "customer",
          .entity_id = id,
          .old_value = json::json_value_to_text(json::Value::object({{"loyalty_points", customer.balance}})),
          .new_value =
              json::json_value_to_text(json::Value::object({{"loyalty_points", balance}, {"reason", reason}})),
          .severity = "info"},
      now));
  return record;
}

Result<LoyaltyTransactionRecord> db_loyalty_add_bonus(db::Database& db, std::string_view customer_id,
                                                      std::int64_t points, std::string_view reference,
                                                      std::string_view idempotency_key, const LoyaltyActor& actor,
                                                      std::chrono::system_clock::time_point now) {
  return run_loyalty_write<LoyaltyTransactionRecord>(db, [&](db::Connection& connection) {
    return adjust_loyalty_points(connection, customer_id, points, reference, idempotency_key, actor, now);
  });
}

}  // namespace pos::customers
