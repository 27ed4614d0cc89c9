// A customer's tier, checkout signal and running totals.
#include <string>

#include "customers/customer_store.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

constexpr std::size_t kMaxSignalNoteChars = 160;

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

Result<void> require_one_change(std::int64_t changed) {
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

// The rows a change of totals reaches, with the spending in cents by the
// money rule (an older row that kept only the real total counts that).
struct TotalsRow {
  std::int64_t id = 0;
  std::int64_t spent_cents = 0;
  std::int64_t orders = 0;
};

Result<TotalsRow> read_totals_row(const db::Row& row) {
  return TotalsRow{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
}

}  // namespace

Result<void> check_customer_tier(std::string_view tier) {
  if (tier == "retail" || tier == "wholesale") return {};
  return std::unexpected(
      db::invalid_parameter_error("Invalid customer_tier '" + std::string(tier) + "': must be retail|wholesale"));
}

Result<void> check_checkout_signal(std::string_view signal) {
  if (signal == "none" || signal == "priority" || signal == "attention") return {};
  return std::unexpected(db::invalid_parameter_error("Invalid checkout_signal '" + std::string(signal) +
                                                     "': must be none|priority|attention"));
}

Result<std::string> checked_checkout_signal_note(std::string_view note) {
  const auto trimmed = db::trim_unicode(note);
  if (character_count(trimmed) > kMaxSignalNoteChars)
    return std::unexpected(db::invalid_parameter_error("Checkout signal note must be 160 characters or fewer"));
  return std::string(trimmed);
}

Result<void> db_set_customer_tier(db::Database& database, std::string_view customer_id, std::string_view tier,
                                  std::chrono::system_clock::time_point now) {
  TRY(check_customer_tier(tier));
  auto guard = TRY(database.conn());
  return require_one_change(TRY(db::conn_execute(
      *guard, "UPDATE customers SET customer_tier = ?1, updated_at = ?2 WHERE customer_id = ?3 AND deleted_at IS NULL",
      {tier, local_edit_time(now), customer_id})));
}

Result<void> db_set_customer_checkout_signal(db::Database& database, std::string_view customer_id,
                                             std::string_view signal, std::string_view note,
                                             std::chrono::system_clock::time_point now) {
  TRY(check_checkout_signal(signal));
  const auto trimmed_note = TRY(checked_checkout_signal_note(note));
  auto guard = TRY(database.conn());
  return require_one_change(
      TRY(db::conn_execute(*guard,
                           "UPDATE customers SET checkout_signal = ?1, checkout_signal_note = ?2, "
                           "updated_at = ?3 WHERE customer_id = ?4 AND deleted_at IS NULL",
                           {signal, trimmed_note, local_edit_time(now), customer_id})));
}

Result<void> db_update_customer_stats(db::Database& database, std::string_view customer_id, double spent,
                                      std::int64_t orders, std::chrono::system_clock::time_point now) {
  const std::int64_t cents = db::amount_to_cents(spent);
  auto guard = TRY(database.conn());
  auto transaction = TRY(db::Transaction::immediate(*guard));
  const auto rows = TRY(db::query_rows(
      *guard,
      "SELECT id, CASE WHEN total_spent_cents != 0 OR total_spent = 0 THEN total_spent_cents "
      "ELSE CAST(ROUND(total_spent * 100) AS INTEGER) END, total_orders FROM customers WHERE customer_id = ?1 AND "
      "(deleted_at IS NULL OR NOT EXISTS (SELECT 1 FROM customers live WHERE live.customer_id = ?1 AND "
      "live.deleted_at IS NULL))",
      {customer_id}, read_totals_row));
  if (rows.empty()) return std::unexpected(db::no_rows_error());
  // Adding to every row that shares the id would count the same sales twice.
  if (rows.size() > 1) return std::unexpected(db::invalid_parameter_error("CUSTOMER_ID_NOT_UNIQUE"));
  // SQLite would turn an overflowing sum into a real, which no reader of the
  // customer list can read back: the whole list would fail.
  std::int64_t new_cents = 0;
  std::int64_t new_orders = 0;
  if (__builtin_add_overflow(rows.front().spent_cents, cents, &new_cents) ||
      __builtin_add_overflow(rows.front().orders, orders, &new_orders))
    return std::unexpected(db::invalid_parameter_error("CUSTOMER_TOTALS_OVERFLOW"));
  TRY(db::conn_execute(*guard,
                       "UPDATE customers SET total_spent = total_spent + ?1, total_spent_cents = ?2, "
                       "total_orders = ?3, updated_at = ?4 WHERE id = ?5",
                       {spent, new_cents, new_orders, local_edit_time(now), rows.front().id}));
  return transaction.commit();
}

}  // namespace pos::customers
