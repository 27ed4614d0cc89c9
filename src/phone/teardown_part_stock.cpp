#include "phone/teardown_part_stock.hpp"

#include <optional>

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "phone/teardown_cost.hpp"

namespace pos::phone {

namespace {

struct PartProduct {
  std::int64_t id = 0;
  std::int64_t stock = 0;
  std::optional<std::int64_t> cost_cents;
};

Result<PartProduct> read_part_product(const db::Row& row) {
  return PartProduct{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_optional_int64(2))};
}

struct StockedProduct {
  std::string name;
  std::int64_t stock = 0;
};

Result<StockedProduct> read_stocked_product(const db::Row& row) {
  return StockedProduct{TRY(row.get_text(0)), TRY(row.get_int64(1))};
}

double cents_as_amount(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace

Result<std::int64_t> stock_salvaged_part(db::Connection& connection, const PhoneTeardownLineInput& line,
                                         std::string_view barcode, std::int64_t qty, const SalvageContext& context) {
  auto product = TRY(db::query_optional_row(
      connection, "SELECT id, stock_quantity, cost_price_cents FROM products WHERE barcode = ?1", {barcode},
      read_part_product));
  if (!product) {
    return db::sql_invalid_input_error_owned(
        fmt::format("Part product '{}' does not exist; create it before recording the teardown", barcode));
  }

  const auto unit_cost = part_unit_cost(line.allocated_cost_cents, qty);
  const auto new_cost = blended_part_cost(product->cost_cents, product->stock, unit_cost, qty);
  TRY(db::conn_execute(connection,
                       "UPDATE products SET stock_quantity = stock_quantity + ?1, cost_price = ?2, "
                       "cost_price_cents = ?3 WHERE id = ?4",
                       {qty, cents_as_amount(new_cost), new_cost, product->id}));

  std::optional<double> old_cost;
  if (product->cost_cents) old_cost = cents_as_amount(*product->cost_cents);
  TRY(db::conn_execute(connection,
                       "INSERT INTO cost_price_history (product_barcode, old_cost, new_cost, changed_at, source) "
                       "VALUES (?1, ?2, ?3, datetime('now'), 'teardown')",
                       {barcode, old_cost, cents_as_amount(new_cost)}));

  const auto stocked = TRY(db::query_row(connection, "SELECT name, stock_quantity FROM products WHERE id = ?1",
                                         {product->id}, read_stocked_product));
  const auto adjustment_id = fmt::format("TD{}-{}", context.teardown_number, line.component_id);
  const auto details = fmt::format("Salvaged from teardown #{} ({} {})", context.teardown_number,
                                   context.donor_brand, context.donor_model);
  const auto batch_id = fmt::format("teardown-{}", context.teardown_number);
  TRY(db::conn_execute(connection,
                       "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, "
                       "reason_details, quantity_before, quantity_change, quantity_after, cost_impact, "
                       "cost_impact_cents, adjusted_by, batch_id) "
                       "VALUES (?1, ?2, ?3, 'production', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       {adjustment_id, barcode, stocked.name, details, stocked.stock - qty, qty, stocked.stock,
                        cents_as_amount(line.allocated_cost_cents), line.allocated_cost_cents, context.adjusted_by,
                        batch_id}));
  return product->id;
}

}  // namespace pos::phone
