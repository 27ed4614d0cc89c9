// v11: the service orders that older releases kept as one JSON text under
// the settings key pos_service_orders move into `service_orders`.
#include <array>
#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v011_v020_legacy_lists.hpp"
#include "db/statement.hpp"
#include "json/writer.hpp"

namespace pos::db {
namespace {

constexpr std::string_view kSourceKey = "pos_service_orders";
constexpr std::int64_t kVersion = 11;

constexpr std::string_view kInsertSql = R"sql(
  INSERT OR IGNORE INTO service_orders (ticket_number, customer_name, customer_phone, item_name, item_identifier,
    problem_description, diagnosis_notes, status, priority, parts_json, labor_cost, estimated_cost, final_cost,
    deposit_paid, is_paid, linked_sale_id, received_at, estimated_completion, completed_at, delivered_at, updated_at)
  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21))sql";

// One element as the row it becomes; a missing or mistyped member takes the
// column's default. updated_at stays empty rather than "now": the order was
// not changed by moving it.
struct ServiceOrderRow {
  std::int64_t ticket_number;
  std::string customer_name, customer_phone, item_name, item_identifier, problem_description, diagnosis_notes;
  std::string status, priority, parts_json;
  double labor_cost, estimated_cost;
  std::optional<double> final_cost;
  double deposit_paid;
  bool is_paid;
  std::optional<std::int64_t> linked_sale_id;
  std::string received_at, estimated_completion;
  std::optional<std::string> completed_at, delivered_at;
  std::string updated_at;
};

ServiceOrderRow service_order_row(const json::Value& e) {
  namespace f = legacy_field;
  const json::Value* parts = e.get("parts");
  return ServiceOrderRow{
      .ticket_number = f::integer(e, "ticket_number").value_or(0),
      .customer_name = f::text(e, "customer_name").value_or(""),
      .customer_phone = f::text(e, "customer_phone").value_or(""),
      .item_name = f::text(e, "item_name").value_or(""),
      .item_identifier = f::text(e, "item_identifier").value_or(""),
      .problem_description = f::text(e, "problem_description").value_or(""),
      .diagnosis_notes = f::text(e, "diagnosis_notes").value_or(""),
      .status = f::text(e, "status").value_or("received"),
      .priority = f::text(e, "priority").value_or("normal"),
      .parts_json = parts && parts->is_array() ? json::json_value_to_text(*parts) : "[]",
      .labor_cost = f::number(e, "labor_cost").value_or(0.0),
      .estimated_cost = f::number(e, "estimated_cost").value_or(0.0),
      .final_cost = f::number(e, "final_cost"),
      .deposit_paid = f::number(e, "deposit_paid").value_or(0.0),
      .is_paid = f::boolean(e, "is_paid").value_or(false),
      .linked_sale_id = f::integer(e, "linked_sale_id"),
      .received_at = f::text(e, "received_at").value_or(""),
      .estimated_completion = f::text(e, "estimated_completion").value_or(""),
      .completed_at = f::text(e, "completed_at"),
      .delivered_at = f::text(e, "delivered_at"),
      .updated_at = f::text(e, "updated_at").value_or(""),
  };
}

Result<bool> insert_service_order(Statement& insert, const ServiceOrderRow& r) {
  const std::array<Param, 21> params = {
      r.ticket_number, r.customer_name, r.customer_phone, r.item_name, r.item_identifier, r.problem_description,
      r.diagnosis_notes, r.status, r.priority, r.parts_json, r.labor_cost, r.estimated_cost, r.final_cost,
      r.deposit_paid, r.is_paid, r.linked_sale_id, r.received_at, r.estimated_completion, r.completed_at,
      r.delivered_at, r.updated_at};
  return TRY(insert.execute(params)) > 0;
}

Result<void> move_service_orders(Connection& c) {
  auto list = TRY(read_legacy_list(c, "SELECT value FROM settings WHERE key = 'pos_service_orders'"));
  if (!list) return {};
  TRY(create_legacy_quarantine(c));
  const std::size_t count = list->elements ? list->elements->size() : 0;
  std::size_t kept = 0;
  if (!list->elements) {
    TRY(quarantine_legacy_element(c, kSourceKey, std::nullopt, list->text, "not a JSON array of service orders",
                                  kVersion));
    ++kept;
  } else {
    auto insert = TRY(conn_prepare(c, kInsertSql));
    for (std::size_t i = 0; i < list->elements->size(); ++i) {
      const json::Value& element = (*list->elements)[i];
      const ServiceOrderRow row = service_order_row(element);
      if (TRY(insert_service_order(insert, row))) continue;
      // Refused by the unique ticket number: a second order with the same
      // number, or a second one without a number (both take 0). Each is
      // kept as its own row, so two refused orders never collide here.
      TRY(quarantine_legacy_element(c, kSourceKey, static_cast<std::int64_t>(i), json::json_value_to_text(element),
                                    fmt::format("ticket number {} is already taken", row.ticket_number), kVersion));
      ++kept;
    }
  }
  TRY(conn_execute_no_params(c, "DELETE FROM settings WHERE key = 'pos_service_orders'"));
  log::target("app_lib::database")->info("Migrated {} service orders to dedicated table", count);
  if (kept > 0)
    log::target("app_lib::database")
        ->info("Warning: kept {} service orders that could not be imported in legacy_import_quarantine", kept);
  return {};
}

}  // namespace

Migration migration_v11() {
  return {kVersion, "migrate service_orders from JSON blob to table", move_service_orders};
}

}  // namespace pos::db
