#include <cstdint>
#include <optional>
#include <string>

#include "customers/loyalty_import_state.hpp"
#include "customers/loyalty_legacy_import.hpp"
#include "customers/loyalty_reward_rules.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "history/rewind_common.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

constexpr std::string_view kMigrationId = "loyalty-rewards-v82";
constexpr std::string_view kSourceKey = "pos_loyalty_rewards";

Result<void> quarantine_whole_value(db::Connection& connection, const std::string& setting_text,
                                    const json::Value& raw, std::string_view code, std::string_view message) {
  auto id = "loyalty-reward-quarantine-" + pos::sha256_hex(setting_text).substr(0, 24);
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO loyalty_migration_quarantine(id,source_key,source_index,raw_json,"
                       "error_code,error_message,created_at) VALUES (?1,'pos_loyalty_rewards',NULL,?2,?3,?4,?5)",
                       {id, json::json_value_to_text(raw), code, message, pos::rfc3339_utc_now()}));
  return {};
}

Result<void> quarantine_element(db::Connection& connection, std::size_t position, const json::Value& element,
                                std::string_view message) {
  auto raw_json = json::json_value_to_text(element);
  auto id = "loyalty-reward-quarantine-" +
            pos::sha256_hex(std::to_string(position) + ":" + raw_json).substr(0, 24);
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO loyalty_migration_quarantine(id,source_key,source_index,raw_json,"
                       "error_code,error_message,created_at) VALUES (?1,'pos_loyalty_rewards',?2,?3,'INVALID_REWARD',?4,?5)",
                       {id, static_cast<std::int64_t>(position), raw_json, message, pos::rfc3339_utc_now()}));
  return {};
}

// Checks and stores one element; true when a row was added, false when a
// reward with the element's id already exists.
Result<bool> import_element(db::Connection& connection, const json::Value& element, std::size_t position) {
  auto input = json::from_value<LoyaltyRewardInput>(element);
  if (!input) return history::refuse("invalid loyalty reward");
  TRY(validate_loyalty_reward_input(*input));

  const auto* given_id = element.get("id") ? element.get("id")->get_string() : nullptr;
  std::string id = given_id && !db::trim_unicode(*given_id).empty() ? *given_id
                                                                     : "legacy-reward-" + std::to_string(position);
  const auto* given_time = element.get("created_at") ? element.get("created_at")->get_string() : nullptr;
  std::string created_at = given_time ? *given_time : "1970-01-01T00:00:00Z";
  std::int64_t times_redeemed = 0;
  if (const auto* redeemed = element.get("times_redeemed"); redeemed && redeemed->is_integer())
    times_redeemed = std::max<std::int64_t>(0, redeemed->get_i64().value_or(0));

  std::optional<std::string> barcode;
  if (input->product_barcode && !db::trim_unicode(*input->product_barcode).empty())
    barcode = std::string(db::trim_unicode(*input->product_barcode));
  json::Array categories;
  for (const auto& category : input->applicable_categories) categories.emplace_back(category);
  auto micros = TRY(reward_value_to_micros(input->reward_value));

  if (TRY(db::query_row(connection, "SELECT COUNT(*)>0 FROM loyalty_rewards WHERE id=?1", {id},
                        [](const db::Row& row) { return row.get_bool(0); })))
    return false;
  // A plain insert: a reward the table refuses (a product that does not
  // exist) is quarantined with the
  // database's reason rather than ignored and counted as imported.
  TRY(db::conn_execute(connection,
                       "INSERT INTO loyalty_rewards(id,name,description,points_cost,reward_type,reward_value_micros,"
                       "product_barcode,applicable_categories_json,active,max_redemptions,times_redeemed,created_at,"
                       "updated_at,version) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?12,1)",
                       {id, db::trim_unicode(input->name), db::trim_unicode(input->description), input->points_cost,
                        input->reward_type, micros, barcode, json::json_value_to_text(json::Value(std::move(categories))),
                        input->active, input->max_redemptions, times_redeemed, created_at}));
  return true;
}

}  // namespace

Result<void> import_legacy_loyalty_rewards(db::Connection& connection) {
  return run_loyalty_list_import(
      connection,
      LoyaltyListImport{kMigrationId, kSourceKey, "Legacy loyalty rewards must be an array", "INVALID_REWARD",
                        import_element,
                        [](db::Connection& c, std::optional<std::size_t> position, const std::string& stored_text,
                           const json::Value& raw, std::string_view code, std::string_view message) {
                          if (!position) return quarantine_whole_value(c, stored_text, raw, code, message);
                          return quarantine_element(c, *position, raw, message);
                        }});
}

}  // namespace pos::customers
