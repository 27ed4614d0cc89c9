#include "checkout/exchange_sale.hpp"

#include <map>

#include <fmt/format.h>

#include "catalog/product_row.hpp"
#include "checkout/tax_config.hpp"

#include "base/log.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::checkout {
namespace {

struct SoldLine {
  std::int64_t product_id = 0;
  std::int64_t quantity = 0;
  std::optional<std::int64_t> variant_id;
  std::string barcode;
  std::int64_t subtotal_cents = 0;
};

Result<std::optional<std::string>> read_fixed_setting(db::Connection& c, std::string_view sql) {
  return db::query_optional_row(c, sql, {}, db::read_text);
}

// Exchanges are refused while an active tax configuration is in force: the
// shop then works through a return and a new taxed checkout.
Result<void> check_tax_gate(db::Connection& c) {
  const auto flag = TRY(read_fixed_setting(c, "SELECT value FROM settings WHERE key = 'feature_tax_enabled'"));
  if (!tax_feature_flag_on(flag)) return {};
  const auto config = TRY(read_fixed_setting(c, "SELECT value FROM settings WHERE key = 'pos_tax_config'"));
  if (!config) return {};
  const auto parsed = parse_checkout_tax_config(*config);
  if (!parsed) return fail("Stored exchange tax configuration is malformed");
  if (parsed->enabled) return fail("Tax-enabled exchanges require a return followed by a new taxed checkout");
  return {};
}

Result<SoldLine> read_sold_line(db::Connection& c, std::int64_t sale_id, std::int64_t sale_item_id) {
  auto line = db::query_row(
      c, "SELECT product_id, quantity, variant_id, barcode, subtotal_cents FROM sale_items WHERE id = ?1 AND sale_id = ?2",
      {sale_item_id, sale_id}, [](const db::Row& row) -> Result<SoldLine> {
        SoldLine sold;
        sold.product_id = TRY(row.get_int64(0));
        sold.quantity = TRY(row.get_int64(1));
        sold.variant_id = TRY(row.get_optional_int64(2));
        sold.barcode = row.get_optional_text(3).value_or(std::nullopt).value_or("");
        // A missing or unreadable line total credits nothing.
        sold.subtotal_cents = row.get_optional_int64(4).value_or(std::nullopt).value_or(0);
        return sold;
      });
  if (!line) return fail(fmt::format("Sale item {} not found", sale_item_id));
  return line;
}

// Units of the line already given back: through earlier exchanges, and
// through returns of that sale and barcode that were not rejected.
Result<std::int64_t> units_already_back(db::Connection& c, std::int64_t sale_id, std::int64_t sale_item_id,
                                        const std::string& barcode) {
  const auto exchanged = TRY(db::query_row(
      c, "SELECT COALESCE(SUM(quantity), 0) FROM sale_exchange_returns WHERE sale_item_id = ?1", {sale_item_id},
      db::read_int64));
  const auto returned = TRY(db::query_row(c,
                                          "SELECT COALESCE(SUM(quantity), 0) FROM returns WHERE original_sale_id = ?1 "
                                          "AND product_barcode = ?2 AND UPPER(status) <> 'REJECTED'",
                                          {sale_id, barcode}, db::read_int64));
  return exchanged + returned;
}

// The line total apportioned to the units given back, half away from zero;
// a line returned whole credits its whole total.
std::int64_t credit_cents(std::int64_t line_cents, std::int64_t quantity, std::int64_t sold) {
  if (sold <= 0) return 0;
  if (quantity == sold) return line_cents;
  return db::amount_to_cents(static_cast<double>(line_cents) * static_cast<double>(quantity) /
                             static_cast<double>(sold) / 100.0);
}

struct ReturnedUnits {
  std::int64_t sale_item_id;
  std::int64_t quantity;
  std::int64_t credit_cents;
};

Result<std::vector<ReturnedUnits>> take_back(db::Connection& c, const ExchangeRequest& request) {
  std::vector<ReturnedUnits> returned;
  std::map<std::int64_t, std::int64_t> in_this_exchange;
  for (const auto& item : request.items_to_return) {
    if (item.quantity < 1) {
      return fail(fmt::format("Return quantity for sale item {} must be at least 1", item.sale_item_id));
    }
    const SoldLine line = TRY(read_sold_line(c, request.original_sale_id, item.sale_item_id));
    const std::int64_t back = TRY(units_already_back(c, request.original_sale_id, item.sale_item_id, line.barcode)) +
                              in_this_exchange[item.sale_item_id];
    if (back == 0 && item.quantity > line.quantity) {
      return fail(fmt::format("Cannot return {} units — only {} were sold", item.quantity, line.quantity));
    }
    const std::int64_t left = std::max<std::int64_t>(0, line.quantity - back);
    if (item.quantity > left) {
      return fail(fmt::format("Cannot return {} units — only {} of {} remain to return", item.quantity, left,
                              line.quantity));
    }
    if (line.variant_id) {
      TRY(db::conn_execute(c, "UPDATE product_variants SET stock_quantity = stock_quantity + ?1 WHERE id = ?2",
                           {item.quantity, *line.variant_id}));
    } else {
      TRY(db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE id = ?2",
                           {item.quantity, line.product_id}));
    }
    in_this_exchange[item.sale_item_id] += item.quantity;
    returned.push_back({item.sale_item_id, item.quantity, credit_cents(line.subtotal_cents, item.quantity, line.quantity)});
  }
  return returned;
}

Result<void> take_out(db::Connection& c, const ExchangeNewItem& item) {
  if (item.variant_id) {
    const auto changed = TRY(db::conn_execute(
        c, "UPDATE product_variants SET stock_quantity = stock_quantity - ?1 WHERE id = ?2 AND stock_quantity >= ?1",
        {item.quantity, *item.variant_id}));
    if (changed == 1) return {};
    const auto available = TRY(db::query_optional_row(
        c, "SELECT stock_quantity FROM product_variants WHERE id = ?1", {*item.variant_id}, db::read_int64));
    return fail(fmt::format("Insufficient variant stock for '{}': {} available — need {}", item.product_name,
                            available.value_or(0), item.quantity));
  }
  const auto changed = TRY(db::conn_execute(
      c, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE id = ?2 AND stock_quantity >= ?1",
      {item.quantity, item.product_id}));
  if (changed != 1) return fail(fmt::format("Insufficient stock for '{}'", item.product_name));
  return {};
}

std::string settled_method(const std::optional<std::string>& given, double difference) {
  if (given) return *given;
  if (difference > 0.01) return "cash";
  if (difference < -0.01) return "refund";
  return "even_exchange";
}

}  // namespace

Result<void> ensure_exchange_returns_table(db::Connection& connection) {
  TRY(db::conn_execute_batch(connection, R"sql(
CREATE TABLE IF NOT EXISTS sale_exchange_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    exchange_sale_id INTEGER NOT NULL REFERENCES sales(id),
    sale_item_id INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    credit_cents INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_sale_exchange_returns_item ON sale_exchange_returns(sale_item_id);
CREATE INDEX IF NOT EXISTS idx_sale_exchange_returns_sale ON sale_exchange_returns(exchange_sale_id);
)sql"));
  return {};
}

Result<std::int64_t> db_create_exchange_sale(db::Database& db, const ExchangeRequest& request) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));

  TRY(check_tax_gate(c));
  const auto original = db::query_row(c, "SELECT id, exchange_of_sale_id FROM sales WHERE id = ?1",
                                      {request.original_sale_id},
                                      [](const db::Row& row) { return row.get_optional_int64(1); });
  if (!original) return fail("Original sale not found");
  if (*original) return fail("Cannot exchange a sale that is already an exchange (max 1 hop)");

  for (const auto& item : request.items_to_add) {
    if (item.quantity < 1) {
      return fail(fmt::format("Invalid quantity {} for product '{}'", item.quantity, item.product_name));
    }
  }
  const auto returned = TRY(take_back(c, request));
  for (const auto& item : request.items_to_add) TRY(take_out(c, item));

  double taken = 0.0;
  for (const auto& item : request.items_to_add) taken += item.subtotal;
  std::int64_t credit = 0;
  for (const auto& units : returned) credit += units.credit_cents;
  const double difference = taken - static_cast<double>(credit) / 100.0;
  const double due = difference > 0.0 ? difference : 0.0;
  const std::string method = settled_method(request.payment_method, difference);

  TRY(db::conn_execute(c,
                       "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, cashier_id, "
                       "payment_method, payment_status, exchange_of_sale_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'paid', ?7)",
                       {request.device_id, due, db::amount_to_cents(due),
                        static_cast<std::int64_t>(request.items_to_add.size()), request.cashier_id, method,
                        request.original_sale_id}));
  const std::int64_t sale_id = db::last_insert_rowid(c);

  for (const auto& item : request.items_to_add) {
    TRY(db::conn_execute(
        c,
        "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
        "subtotal, subtotal_cents, cost_price_cents_at_sale, variant_id, imei, serial_number, warranty_months, "
        "condition_snapshot) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, " POS_FROZEN_LINE_COST_CENTS_SQL
        ", ?10, ?11, ?12, ?13, ?14)",
        {sale_id, item.product_id, item.barcode, item.product_name, item.quantity, item.unit_price,
         db::amount_to_cents(item.unit_price), item.subtotal, db::amount_to_cents(item.subtotal), item.variant_id,
         item.imei, item.serial_number, item.warranty_months, item.condition_snapshot}));
  }
  for (const auto& units : returned) {
    TRY(db::conn_execute(c,
                         "INSERT INTO sale_exchange_returns (exchange_sale_id, sale_item_id, quantity, credit_cents) "
                         "VALUES (?1, ?2, ?3, ?4)",
                         {sale_id, units.sale_item_id, units.quantity, units.credit_cents}));
  }
  const std::string user = request.cashier_id ? std::to_string(*request.cashier_id) : std::string("system");
  TRY(db::conn_execute(
      c,
      "INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, severity) "
      "VALUES (?1, datetime('now'), 'exchange_created', ?2, ?3, 'sale', ?4, 'info')",
      {fmt::format("exchange_{}_{}", request.original_sale_id, sale_id), user,
       fmt::format("Exchange: returned {} item(s) from sale #{}, added {} new item(s). Delta: {:.2f}",
                   request.items_to_return.size(), request.original_sale_id, request.items_to_add.size(), difference),
       std::to_string(sale_id)}));
  TRY(transaction.commit());
  log::target("app_lib::database")
      ->info("Exchange sale created: new sale #{} from original sale #{}", sale_id, request.original_sale_id);
  return sale_id;
}

Result<commands::CommandAnswer> create_exchange_sale_command(commands::CommandContext& ctx) {
  ExchangeRequest request;
  request.original_sale_id = TRY(ctx.arg<std::int64_t>("originalSaleId"));
  request.items_to_return = TRY(ctx.arg<std::vector<ExchangeItemToReturn>>("itemsToReturn"));
  request.items_to_add = TRY(ctx.arg<std::vector<ExchangeNewItem>>("itemsToAdd"));
  request.payment_method = TRY(ctx.arg<std::optional<std::string>>("paymentDeltaMethod"));
  TRY(ctx.arg<double>("paymentDeltaAmount"));  // required; the transaction computes the amount itself
  request.device_id = TRY(ctx.arg<std::string>("deviceId"));
  const auto user = TRY(ctx.require_permission("returns.add"));
  request.cashier_id = user.id;
  return commands::CommandAnswer(json::Value(TRY(db_create_exchange_sale(ctx.db(), request))));
}

}  // namespace pos::checkout
