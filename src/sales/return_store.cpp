#include "sales/return_store.hpp"

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::sales {
namespace {

constexpr std::string_view kReturnCustomer = "NULLIF(TRIM(returns.customer_id), '')";
constexpr std::string_view kSaleCustomer =
    "(SELECT NULLIF(TRIM(s.customer_id), '') FROM sales s WHERE s.id = returns.original_sale_id LIMIT 1)";

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

Result<void> check_amounts(const ProductReturn& ret) {
  if (ret.quantity < 1) return refuse("Return quantity must be at least 1");
  if (ret.refund_amount && *ret.refund_amount < 0) return refuse("Refund amount cannot be negative");
  return {};
}

std::optional<std::string> trimmed_customer(const std::optional<std::string>& customer_id) {
  if (!customer_id) return std::nullopt;
  const std::string_view trimmed = db::trim_unicode(*customer_id);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<std::string> customer_expression(db::Connection& c) {
  const bool on_return = TRY(db::column_exists(c, "returns", "customer_id"));
  const bool on_sale = TRY(db::column_exists(c, "sales", "customer_id"));
  if (on_return && on_sale) return fmt::format("COALESCE({}, {})", kReturnCustomer, kSaleCustomer);
  if (on_return) return std::string(kReturnCustomer);
  if (on_sale) return std::string(kSaleCustomer);
  return std::string("NULL");
}

Result<ProductReturn> read_product_return_row(const db::Row& row) {
  ProductReturn r;
  r.reason = parse_return_reason(TRY(row.get_text(6)));
  r.status = parse_return_status(TRY(row.get_text(8)));
  if (const auto cents = TRY(row.get_optional_int64(9))) r.refund_amount = static_cast<double>(*cents) / 100.0;
  r.id = TRY(row.get_int64(0));
  r.product_barcode = TRY(row.get_text(1));
  r.product_name = TRY(row.get_text(2));
  r.supplier_id = TRY(row.get_optional_int64(3));
  r.supplier_name = TRY(row.get_optional_text(4));
  r.quantity = TRY(row.get_int32(5));
  r.reason_details = TRY(row.get_optional_text(7));
  r.created_at = TRY(row.get_optional_text(10));
  r.updated_at = TRY(row.get_optional_text(11));
  r.completed_at = TRY(row.get_optional_text(12));
  r.imei = TRY(row.get_optional_text(13));
  r.serial_number = TRY(row.get_optional_text(14));
  r.original_sale_id = TRY(row.get_optional_int64(15));
  r.customer_id = TRY(row.get_optional_text(16));
  r.customer_name = TRY(row.get_optional_text(17));
  return r;
}

}  // namespace

std::optional<std::int64_t> refund_cents_of(const ProductReturn& ret) {
  if (!ret.refund_amount) return std::nullopt;
  return db::amount_to_cents(*ret.refund_amount);
}

std::string refund_approval_context(const ProductReturn& ret) {
  return fmt::format("{}:{}:{}:{}", ret.original_sale_id.value_or(0), ret.product_barcode, ret.quantity,
                     stored_reason_text(ret.reason));
}

Result<std::int64_t> db_add_return(db::Database& db, const ProductReturn& ret,
                                   const std::function<Result<void>(db::Connection&)>& with_insert) {
  if (ret.status != ReturnStatus::Pending) return refuse("A new return must start as Pending");
  TRY(check_amounts(ret));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO returns (product_barcode, product_name, supplier_id, supplier_name, quantity, "
                       "reason, reason_details, status, refund_amount, refund_amount_cents, imei, serial_number, "
                       "original_sale_id, customer_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                       "?14)",
                       {ret.product_barcode, ret.product_name, ret.supplier_id, ret.supplier_name, ret.quantity,
                        stored_reason_text(ret.reason), ret.reason_details, stored_status_text(ret.status),
                        ret.refund_amount, refund_cents_of(ret), ret.imei, ret.serial_number, ret.original_sale_id,
                        trimmed_customer(ret.customer_id)}));
  const auto id = db::last_insert_rowid(*guard);
  if (with_insert) TRY(with_insert(*guard));
  TRY(tx.commit());
  return id;
}

Result<void> db_update_return(db::Database& db, const ProductReturn& ret) {
  TRY(check_amounts(ret));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (!ret.id) return std::unexpected(db::no_rows_error());
  const auto stored = TRY(db::query_row(*guard, "SELECT status FROM returns WHERE id = ?1", {*ret.id}, db::read_text));
  // A status moves only through the status change, which carries its stock
  // effects; an edit that rewrote it would leave stock and status apart.
  if (parse_return_status(stored) != ret.status)
    return refuse("A return's status changes only through its status update");
  TRY(db::conn_execute(*guard,
                       "UPDATE returns SET product_barcode=?1, product_name=?2, supplier_id=?3, supplier_name=?4, "
                       "quantity=?5, reason=?6, reason_details=?7, status=?8, refund_amount=?9, "
                       "refund_amount_cents=?10, updated_at=CURRENT_TIMESTAMP, imei=?12, serial_number=?13, "
                       "original_sale_id=?14, customer_id=?15 WHERE id=?11",
                       {ret.product_barcode, ret.product_name, ret.supplier_id, ret.supplier_name, ret.quantity,
                        stored_reason_text(ret.reason), ret.reason_details, stored, ret.refund_amount,
                        refund_cents_of(ret), ret.id, ret.imei, ret.serial_number, ret.original_sale_id,
                        trimmed_customer(ret.customer_id)}));
  return tx.commit();
}

Result<std::vector<ProductReturn>> db_get_all_returns(db::Database& db) {
  auto guard = TRY(db.conn());
  const std::string customer = TRY(customer_expression(*guard));
  const std::string sql = fmt::format(
      "SELECT returns.id, returns.product_barcode, returns.product_name, returns.supplier_id, returns.supplier_name, "
      "returns.quantity, returns.reason, returns.reason_details, returns.status, CASE WHEN "
      "returns.refund_amount_cents IS NOT NULL OR returns.refund_amount IS NULL THEN returns.refund_amount_cents ELSE "
      "CAST(ROUND(returns.refund_amount * 100) AS INTEGER) END, returns.created_at, returns.updated_at, "
      "returns.completed_at, returns.imei, returns.serial_number, returns.original_sale_id, {0}, (SELECT name FROM "
      "customers WHERE customers.customer_id = {0} LIMIT 1) FROM returns ORDER BY returns.created_at DESC",
      customer);
  return db::query_rows(*guard, sql, {}, read_product_return_row);
}

Result<json::Value> db_get_returns_by_reason(db::Database& db, const std::optional<std::string>& start,
                                             const std::optional<std::string>& end) {
  std::string sql =
      "SELECT reason, COUNT(*) as count, SUM(COALESCE(refund_amount_cents, CAST(ROUND(COALESCE(refund_amount, 0) * "
      "100) AS INTEGER), 0)) as total_refund_cents FROM returns WHERE 1=1";
  std::vector<db::SqlValue> params;
  if (start) {
    sql += " AND created_at >= ?";
    params.emplace_back(*start);
  }
  if (end) {
    sql += " AND created_at <= ?";
    params.emplace_back(*end);
  }
  sql += " GROUP BY reason ORDER BY count DESC";
  auto guard = TRY(db.conn());
  auto statement = TRY(db::conn_prepare(*guard, sql));
  std::vector<db::Param> bound(params.begin(), params.end());
  TRY(statement.bind(bound));
  json::Array rows;
  while (auto row = TRY(statement.step())) {
    rows.push_back(json::Value::object({{"count", TRY(row->get_int64(1))},
                                        {"reason", TRY(row->get_text(0))},
                                        {"total_refund_cents", TRY(row->get_int64(2))}}));
  }
  return json::Value(std::move(rows));
}

}  // namespace pos::sales
