#include "rentals/service_order_store.hpp"

#include <algorithm>
#include <thread>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "rentals/service_order_parts.hpp"

namespace pos::rentals {
namespace {

// Orders written before the time stamps were kept read them as "".
constexpr std::string_view kOrderSelect =
    "SELECT id, ticket_number, customer_id, customer_name, customer_phone, item_name, item_identifier, "
    "problem_description, diagnosis_notes, status, priority, parts_json, labor_cost, estimated_cost, final_cost, "
    "deposit_paid, is_paid, linked_sale_id, received_at, estimated_completion, completed_at, delivered_at, "
    "COALESCE(created_at, ''), COALESCE(updated_at, ''), phone_registration_id, parts_deducted_at FROM service_orders";

Result<ServiceOrder> service_order_from_row(const db::Row& row) {
  ServiceOrder o;
  o.id = TRY(row.get_int64(0));
  o.ticket_number = TRY(row.get_int64(1));
  o.customer_id = TRY(row.get_optional_text(2));
  o.customer_name = TRY(row.get_text(3));
  o.customer_phone = TRY(row.get_text(4));
  o.item_name = TRY(row.get_text(5));
  o.item_identifier = TRY(row.get_text(6));
  o.problem_description = TRY(row.get_text(7));
  o.diagnosis_notes = TRY(row.get_text(8));
  o.status = TRY(row.get_text(9));
  o.priority = TRY(row.get_text(10));
  o.parts_json = TRY(row.get_text(11));
  o.labor_cost = TRY(row.get_double(12));
  o.estimated_cost = TRY(row.get_double(13));
  o.final_cost = TRY(row.get_optional_double(14));
  o.deposit_paid = TRY(row.get_double(15));
  o.is_paid = TRY(row.get_bool(16));
  o.linked_sale_id = TRY(row.get_optional_int64(17));
  o.received_at = TRY(row.get_text(18));
  o.estimated_completion = TRY(row.get_text(19));
  o.completed_at = TRY(row.get_optional_text(20));
  o.delivered_at = TRY(row.get_optional_text(21));
  o.created_at = TRY(row.get_text(22));
  o.updated_at = TRY(row.get_text(23));
  o.phone_registration_id = TRY(row.get_optional_int64(24));
  o.parts_deducted_at = TRY(row.get_optional_text(25));
  return o;
}

Result<ServiceOrder> get_on(db::Connection& c, std::int64_t id) {
  return db::query_row(c, std::string(kOrderSelect) + " WHERE id = ?1", {id}, service_order_from_row);
}

// One more than the highest ticket ever given: the stored ones and the
// high-water mark, which outlives a deleted highest ticket.
Result<std::int64_t> next_ticket(db::Connection& c) {
  const auto stored = TRY(db::query_row(c, "SELECT COALESCE(MAX(ticket_number), 0) FROM service_orders", {}, db::read_int64));
  std::int64_t high_water = 0;
  if (const auto text = TRY(db::read_setting_on(c, kLastTicketSetting))) {
    try {
      high_water = std::stoll(*text);
    } catch (...) {
      high_water = 0;  // an unreadable mark: the stored tickets alone decide
    }
  }
  return std::max(stored, high_water) + 1;
}

}  // namespace

Result<ServiceOrder> db_service_order_create(db::Database& db, const ServiceOrderInput& input, Clock::time_point now) {
  auto guard = TRY(db.conn());
  const std::string priority = input.priority.empty() ? "normal" : input.priority;
  std::optional<std::string> customer_id;
  if (input.customer_id && !db::trim_unicode(*input.customer_id).empty()) customer_id = input.customer_id;
  const std::string stamp = rfc3339_utc(now);
  const std::string received_at = input.received_at.empty() ? stamp : input.received_at;
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto tx = TRY(db::Transaction::immediate(*guard));
    const auto ticket = TRY(next_ticket(*guard));
    auto inserted = db::conn_execute(
        *guard,
        "INSERT INTO service_orders (ticket_number, customer_id, customer_name, customer_phone, item_name, "
        "item_identifier, problem_description, status, priority, estimated_cost, received_at, estimated_completion, "
        "phone_registration_id, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'received', ?8, ?9, ?10, ?11, ?12, ?13)",
        {ticket, customer_id, input.customer_name, input.customer_phone, input.item_name, input.item_identifier,
         input.problem_description, priority, input.estimated_cost, received_at, input.estimated_completion,
         input.phone_registration_id, stamp});
    if (inserted) {
      const auto id = db::last_insert_rowid(*guard);
      TRY(db::write_setting_on(*guard, kLastTicketSetting, std::to_string(ticket)));
      TRY(tx.commit());
      return get_on(*guard, id);
    }
    if (!db::is_constraint_violation(inserted.error())) return std::unexpected(inserted.error());
    if (attempt == 4) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * (attempt + 1)));
  }
  return std::unexpected(db::sqlite_error_with_message(19, "Ticket number conflict after 5 retries"));
}

Result<ServiceOrder> db_service_order_update(db::Database& db, std::int64_t id, const ServiceOrderUpdate& u,
                                             Clock::time_point now) {
  auto guard = TRY(db.conn());
  const std::string stamp = rfc3339_utc(now);
  // Column names come from this fixed list only; every value is bound. The
  // parameters view the update's own texts, which outlive the statement.
  std::string sql = "UPDATE service_orders SET updated_at = ?1";
  std::vector<db::Param> values{db::Param(stamp)};
  const auto assign = [&](std::string_view column, db::Param value) {
    values.push_back(value);
    sql += ", " + std::string(column) + " = ?" + std::to_string(values.size());
  };
  const auto text = [](const std::optional<std::string>& t) { return db::Param(*t); };
  if (u.customer_id) {
    assign("customer_id", db::trim_unicode(*u.customer_id).empty() ? db::Param(nullptr) : text(u.customer_id));
  } else if (u.clear_customer_id.value_or(false)) {
    assign("customer_id", db::Param(nullptr));
  }
  if (u.customer_name) assign("customer_name", text(u.customer_name));
  if (u.customer_phone) assign("customer_phone", text(u.customer_phone));
  if (u.item_name) assign("item_name", text(u.item_name));
  if (u.item_identifier) assign("item_identifier", text(u.item_identifier));
  if (u.problem_description) assign("problem_description", text(u.problem_description));
  if (u.diagnosis_notes) assign("diagnosis_notes", text(u.diagnosis_notes));
  if (u.status) assign("status", text(u.status));
  if (u.priority) assign("priority", text(u.priority));
  if (u.parts_json) assign("parts_json", text(u.parts_json));
  if (u.labor_cost) assign("labor_cost", db::Param(*u.labor_cost));
  if (u.estimated_cost) assign("estimated_cost", db::Param(*u.estimated_cost));
  if (u.final_cost) assign("final_cost", db::Param(*u.final_cost));
  if (u.deposit_paid) assign("deposit_paid", db::Param(*u.deposit_paid));
  if (u.is_paid) assign("is_paid", db::Param(static_cast<std::int64_t>(*u.is_paid ? 1 : 0)));
  if (u.linked_sale_id) assign("linked_sale_id", db::Param(*u.linked_sale_id));
  if (u.estimated_completion) assign("estimated_completion", text(u.estimated_completion));
  if (u.phone_registration_id) {
    assign("phone_registration_id", db::Param(*u.phone_registration_id));
  } else if (u.clear_phone_registration_id.value_or(false)) {
    assign("phone_registration_id", db::Param(nullptr));
  }
  if (u.status == "completed") assign("completed_at", db::Param(stamp));
  if (u.status == "delivered") assign("delivered_at", db::Param(stamp));
  values.push_back(db::Param(id));
  sql += " WHERE id = ?" + std::to_string(values.size());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(get_on(*guard, id));
  TRY(db::conn_execute(*guard, sql, std::span<const db::Param>(values)));
  TRY(tx.commit());
  return get_on(*guard, id);
}

Result<ServiceOrder> update_service_order_status(db::Database& db, std::int64_t id, const std::string& status,
                                                 Clock::time_point now) {
  auto guard = TRY(db.conn());
  const std::string stamp = rfc3339_utc(now);
  const auto current = TRY(db::query_row(*guard, "SELECT status FROM service_orders WHERE id = ?1", {id}, db::read_text));
  if (current == "delivered" && status != "delivered") {
    return std::unexpected(db::invalid_parameter_error("Service order is already delivered — cannot change status"));
  }
  if (current == status) return get_on(*guard, id);
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (status == "completed") {
    if (!TRY(service_order_parts_taken(*guard, id))) {
      auto parts = db::query_row(*guard, "SELECT parts_json FROM service_orders WHERE id = ?1", {id}, db::read_text);
      TRY(take_parts_list_from_stock(*guard, id, parts ? *parts : std::string("[]"), stamp));
    }
    TRY(db::conn_execute(*guard,
                         "UPDATE service_orders SET status = ?1, completed_at = ?2, updated_at = ?2 "
                         "WHERE id = ?3 AND status != 'delivered'",
                         {status, stamp, id}));
  } else if (status == "delivered") {
    TRY(db::conn_execute(*guard, "UPDATE service_orders SET status = ?1, delivered_at = ?2, updated_at = ?2 WHERE id = ?3",
                         {status, stamp, id}));
  } else {
    TRY(db::conn_execute(*guard,
                         "UPDATE service_orders SET status = ?1, updated_at = ?2 WHERE id = ?3 AND status != 'delivered'",
                         {status, stamp, id}));
  }
  TRY(tx.commit());
  return get_on(*guard, id);
}

Result<void> db_service_order_delete(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto deleted = TRY(db::conn_execute(*guard, "DELETE FROM service_orders WHERE id = ?1", {id}));
  if (deleted == 0) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<std::vector<ServiceOrder>> db_service_order_get_all(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, std::string(kOrderSelect) + " ORDER BY created_at DESC, id DESC", {},
                        service_order_from_row);
}

Result<ServiceOrder> db_service_order_get(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return get_on(*guard, id);
}

}  // namespace pos::rentals
