#include <cstdint>
#include <optional>
#include <string>

#include "customers/loyalty_import_state.hpp"
#include "customers/loyalty_legacy_import.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "history/rewind_common.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

constexpr std::string_view kMigrationId = "loyalty-transactions-v82";
constexpr std::string_view kSourceKey = "pos_loyalty_transactions";

struct Customer {
  std::int64_t row_id;
  std::string name;
};

const std::string* member_text(const json::Value& element, std::string_view key) {
  const auto* value = element.get(key);
  return value ? value->get_string() : nullptr;
}

std::optional<std::int64_t> member_integer(const json::Value& element, std::string_view key) {
  const auto* value = element.get(key);
  return value && value->is_integer() ? value->get_i64() : std::nullopt;
}

std::string text_or(const json::Value& element, std::string_view key, std::string_view fallback) {
  const auto* text = member_text(element, key);
  return text ? *text : std::string(fallback);
}

bool is_legacy_type(std::string_view type) {
  return type == "earn" || type == "bonus" || type == "redeem" || type == "expire";
}

// Checks and stores one element; true when a row was added, false when the
// ledger already holds the element's id.
Result<bool> import_element(db::Connection& connection, const json::Value& element, std::size_t position) {
  const auto* raw_customer = member_text(element, "customer_id");
  std::string customer_id(raw_customer ? db::trim_unicode(*raw_customer) : std::string_view());
  if (customer_id.empty()) return history::refuse("customer_id is required");
  auto customer = TRY(db::query_optional_row(
      connection, "SELECT id,name FROM customers WHERE customer_id=?1 ORDER BY id LIMIT 1", {customer_id},
      [](const db::Row& row) -> Result<Customer> { return Customer{TRY(row.get_int64(0)), TRY(row.get_text(1))}; }));
  if (!customer) return history::refuse("customer does not exist");

  const auto* type = member_text(element, "type");
  if (!type) return history::refuse("type is required");
  if (!is_legacy_type(*type)) return history::refuse("unsupported legacy transaction type");

  auto points = member_integer(element, "points");
  if (!points || *points == 0) return history::refuse("points must be a non-zero integer");
  auto balance_after = member_integer(element, "balance_after");
  if (!balance_after || *balance_after < 0) return history::refuse("balance_after must be non-negative");

  std::optional<std::int64_t> sale_id;
  if (auto named_sale = member_integer(element, "sale_id"))
    sale_id = TRY(db::query_optional_row(connection, "SELECT id FROM sales WHERE id=?1", {*named_sale}, db::read_int64));

  const auto* given_id = member_text(element, "id");
  std::string id = given_id && !db::trim_unicode(*given_id).empty() ? *given_id
                                                                     : "legacy-loyalty-" + std::to_string(position);
  if (TRY(db::query_row(connection, "SELECT COUNT(*)>0 FROM loyalty_transactions WHERE id=?1", {id},
                        [](const db::Row& row) { return row.get_bool(0); })))
    return false;

  const auto* reward_id = member_text(element, "reward_id");
  auto inserted = TRY(db::conn_execute(
      connection,
      "INSERT OR IGNORE INTO loyalty_transactions(id,customer_row_id,customer_id,customer_name,transaction_type,"
      "points,balance_after,reference,sale_id,reward_id,created_at,created_by_name) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)",
      {id, customer->row_id, customer_id, text_or(element, "customer_name", customer->name), *type, *points,
       *balance_after, text_or(element, "reference", "Legacy loyalty activity"), sale_id,
       reward_id ? db::Param(*reward_id) : db::Param(nullptr), text_or(element, "created_at", "1970-01-01T00:00:00Z"),
       text_or(element, "created_by", "Legacy import")}));
  if (inserted == 0) return history::refuse("legacy loyalty transaction conflicts with an existing sale event");
  return true;
}

}  // namespace

Result<void> quarantine_legacy_loyalty_transaction(db::Connection& connection, std::int64_t position,
                                                   const json::Value& raw, std::string_view code,
                                                   std::string_view message) {
  auto raw_json = json::json_value_to_text(raw);
  auto id = "loyalty-quarantine-" + pos::sha256_hex(std::to_string(position) + ":" + raw_json).substr(0, 28);
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO loyalty_migration_quarantine(id,source_key,source_index,raw_json,"
                       "error_code,error_message,created_at) VALUES (?1,'pos_loyalty_transactions',?2,?3,?4,?5,?6)",
                       {id, position, raw_json, code, message, pos::rfc3339_utc_now()}));
  return {};
}

Result<void> import_legacy_loyalty_transactions(db::Connection& connection) {
  return run_loyalty_list_import(
      connection,
      LoyaltyListImport{kMigrationId, kSourceKey, "Legacy loyalty transactions must be an array", "INVALID_RECORD",
                        import_element,
                        [](db::Connection& c, std::optional<std::size_t> position, const std::string&,
                           const json::Value& raw, std::string_view code, std::string_view message) {
                          const std::int64_t index = position ? static_cast<std::int64_t>(*position) : -1;
                          return quarantine_legacy_loyalty_transaction(c, index, raw, code, message);
                        }});
}

}  // namespace pos::customers
