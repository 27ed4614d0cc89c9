#include "customers/loyalty_expiry_store.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "accounts/audit_log_store.hpp"
#include "customers/loyalty_config.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

struct ExpiryRequest {
  std::int64_t expiry_days = 0;
  std::string cutoff_date;
};

POS_RECORD(ExpiryRequest, "ExpiryRequest", field("expiry_days", &ExpiryRequest::expiry_days, required),
           field("cutoff_date", &ExpiryRequest::cutoff_date, required));

// "YYYY-MM-DD" of the instant in UTC.
std::string utc_date(std::chrono::system_clock::time_point at) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(at)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

struct LiveCustomer {
  std::int64_t row_id = 0;
  std::string name;
  std::int64_t balance = 0;
};

// One customer's expiry, when it loses at least one point.
Result<std::optional<LoyaltyTransactionRecord>> expire_customer(db::Connection& connection,
                                                                const std::string& customer_id,
                                                                const std::string& cutoff_text,
                                                                const std::string& reference,
                                                                const LoyaltyActor& actor, const std::string& at) {
  const auto customer = TRY(db::query_optional_row(
      connection, "SELECT id,name,loyalty_points FROM customers WHERE customer_id=?1 AND deleted_at IS NULL",
      {customer_id}, [](const db::Row& row) -> Result<LiveCustomer> {
        return LiveCustomer{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
      }));
  if (!customer || customer->balance <= 0) return std::optional<LoyaltyTransactionRecord>();
  const auto movements = TRY(db::query_rows(
      connection, "SELECT id,points,created_at FROM loyalty_transactions WHERE customer_id=?1 ORDER BY created_at,id",
      {customer_id}, [](const db::Row& row) -> Result<LedgerMovement> {
        return LedgerMovement{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_text(2))};
      }));
  const auto lots = unspent_loyalty_lots(movements);
  const std::vector<LoyaltyPointsEntry> unspent(lots.begin(), lots.end());
  const auto old_points = sum_points_before_cutoff(unspent, cutoff_text, 0);
  if (!old_points) return history::refuse("LOYALTY_BALANCE_OVERFLOW");
  const auto amount = std::min(*old_points, customer->balance);
  if (amount < 1) return std::optional<LoyaltyTransactionRecord>();
  const auto balance = customer->balance - amount;
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE customers SET loyalty_points=?1,version=version+1,updated_at=?2 WHERE id=?3 AND loyalty_points=?4 AND "
      "deleted_at IS NULL",
      {balance, at, customer->row_id, customer->balance}));
  if (changed != 1) return history::refuse("CUSTOMER_LOYALTY_CONFLICT");
  return insert_ledger_entry(connection, LedgerEntry{.customer_row_id = customer->row_id,
                                                     .customer_id = customer_id,
                                                     .customer_name = customer->name,
                                                     .type = "expire",
                                                     .points = -amount,
                                                     .balance_after = balance,
                                                     .reference = reference,
                                                     .sale_id = std::nullopt,
                                                     .reward_id = std::nullopt,
                                                     .created_at = at,
                                                     .actor = actor});
}

}  // namespace

std::deque<LoyaltyPointsEntry> unspent_loyalty_lots(std::span<const LedgerMovement> movements) {
  std::deque<LoyaltyPointsEntry> lots;
  for (const auto& movement : movements) {
    if (movement.points > 0) {
      lots.push_back({movement.points, movement.created_at});
      continue;
    }
    // -points of the most negative value does not fit; the need is capped.
    auto need = movement.points == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                                            : -movement.points;
    while (need > 0 && !lots.empty()) {
      auto& front = lots.front();
      const auto taken = std::min(front.points, need);
      need -= taken;
      if (front.points <= taken) {
        lots.pop_front();
      } else {
        front.points -= taken;
      }
    }
  }
  return lots;
}

Result<std::vector<LoyaltyTransactionRecord>> run_loyalty_expiry(db::Connection& connection,
                                                                 std::string_view idempotency_key,
                                                                 const LoyaltyActor& actor,
                                                                 std::chrono::system_clock::time_point now) {
  const std::string key(db::trim_unicode(idempotency_key));
  if (key.empty()) return history::refuse("IDEMPOTENCY_KEY_REQUIRED");
  const auto config = TRY(load_loyalty_config(connection));
  const auto days = loyalty_points_expiry_days(config);
  const auto cutoff = now - std::chrono::seconds(days * 86'400);
  const auto cutoff_text = loyalty_time(cutoff);
  const auto cutoff_date = utc_date(cutoff);
  const auto hash = loyalty_request_hash(json::to_text(ExpiryRequest{days, cutoff_date}));
  if (const auto stored = TRY(find_loyalty_operation(connection, key, "expire", hash)))
    return read_stored_result<std::vector<LoyaltyTransactionRecord>>(*stored);

  std::vector<LoyaltyTransactionRecord> expired;
  const auto at = loyalty_time(now);
  if (loyalty_enabled(config) && days > 0) {
    const auto customer_ids = TRY(db::query_rows(
        connection,
        "SELECT DISTINCT customer_id FROM loyalty_transactions WHERE points>0 AND created_at<?1 ORDER BY customer_id",
        {cutoff_text}, db::read_text));
    const auto reference = "Expired points earned before " + cutoff_date;
    for (const auto& customer_id : customer_ids) {
      auto record = TRY(expire_customer(connection, customer_id, cutoff_text, reference, actor, at));
      if (record) expired.push_back(std::move(*record));
    }
  }
  TRY(store_loyalty_operation(connection, key, "expire", hash, json::to_text(expired), at));
  if (!expired.empty()) {
    const auto count = static_cast<std::int64_t>(expired.size());
    TRY(accounts::insert_audit_log_entry(
        connection,
        accounts::AuditRow{.action = "loyalty.points_expired",
                           .user = actor.name,
                           .details = "Expired loyalty points for " + std::to_string(count) + " customer(s)",
                           .entity_type = "loyalty",
                           .entity_id = std::nullopt,
                           .old_value = std::nullopt,
                           .new_value = json::json_value_to_text(
                               json::Value::object({{"customers", count}, {"cutoff", cutoff_text}})),
                           .severity = "info"},
        now));
  }
  return expired;
}

Result<std::vector<LoyaltyTransactionRecord>> db_loyalty_expire_points(db::Database& db,
                                                                       std::string_view idempotency_key,
                                                                       const LoyaltyActor& actor,
                                                                       std::chrono::system_clock::time_point now) {
  return run_loyalty_write<std::vector<LoyaltyTransactionRecord>>(
      db, [&](db::Connection& connection) { return run_loyalty_expiry(connection, idempotency_key, actor, now); });
}

}  // namespace pos::customers
