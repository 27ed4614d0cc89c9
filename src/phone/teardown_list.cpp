// The teardown list: each teardown with its lines, what its parts have
// brought in at the till and the cost still sitting in stock.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "phone/teardown_cost.hpp"
#include "phone/teardown_store.hpp"

namespace pos::phone {

namespace {

json::Value optional_value(std::optional<std::string> text) {
  return text ? json::Value(std::move(*text)) : json::Value();
}
json::Value optional_value(std::optional<std::int64_t> number) { return number ? json::Value(*number) : json::Value(); }

constexpr std::string_view kTeardownColumns =
    "SELECT id, teardown_number, phone_registration_id, donor_brand, donor_model, "
    "donor_imei, donor_cost_cents, scrap_value_cents, allocation_method, "
    "allocated_cents, technician, notes, torn_down_at, reversed_at, "
    "reversed_by, reversed_reason FROM phone_teardowns ";

struct Teardown {
  std::int64_t id = 0;
  json::Object object;
};

Result<Teardown> read_teardown(const db::Row& row) {
  Teardown teardown{TRY(row.get_int64(0)), {}};
  auto& o = teardown.object;
  o.set("id", teardown.id);
  o.set("teardown_number", TRY(row.get_int64(1)));
  o.set("phone_registration_id", optional_value(TRY(row.get_optional_int64(2))));
  o.set("donor_brand", TRY(row.get_text(3)));
  o.set("donor_model", TRY(row.get_text(4)));
  o.set("donor_imei", optional_value(TRY(row.get_optional_text(5))));
  o.set("donor_cost_cents", TRY(row.get_int64(6)));
  o.set("scrap_value_cents", TRY(row.get_int64(7)));
  o.set("allocation_method", TRY(row.get_text(8)));
  o.set("allocated_cents", TRY(row.get_int64(9)));
  o.set("technician", optional_value(TRY(row.get_optional_text(10))));
  o.set("notes", TRY(row.get_text(11)));
  o.set("torn_down_at", TRY(row.get_text(12)));
  o.set("reversed_at", optional_value(TRY(row.get_optional_text(13))));
  o.set("reversed_by", optional_value(TRY(row.get_optional_text(14))));
  o.set("reversed_reason", optional_value(TRY(row.get_optional_text(15))));
  return teardown;
}

struct Line {
  json::Object object;
  std::int64_t qty = 0;
  std::int64_t allocated_cost_cents = 0;
  std::int64_t remaining_stock = 0;
};

Result<Line> read_line(const db::Row& row) {
  Line line;
  auto& o = line.object;
  line.qty = TRY(row.get_int64(5));
  line.allocated_cost_cents = TRY(row.get_int64(8));
  line.remaining_stock = TRY(row.get_int64(12));
  o.set("id", TRY(row.get_int64(0)));
  o.set("component_id", TRY(row.get_text(1)));
  o.set("disposition", TRY(row.get_text(2)));
  o.set("functional_grade", TRY(row.get_text(3)));
  o.set("cosmetic_grade", optional_value(TRY(row.get_optional_text(4))));
  o.set("qty", line.qty);
  o.set("product_barcode", optional_value(TRY(row.get_optional_text(6))));
  o.set("pull_code", optional_value(TRY(row.get_optional_text(7))));
  o.set("allocated_cost_cents", line.allocated_cost_cents);
  o.set("expected_price_cents", TRY(row.get_int64(9)));
  o.set("notes", TRY(row.get_text(10)));
  o.set("stocked_at", optional_value(TRY(row.get_optional_text(11))));
  o.set("remaining_stock", line.remaining_stock);
  o.set("product_name", optional_value(TRY(row.get_optional_text(13))));
  return line;
}

// The cost of the line's parts that are still on the shelf. The product's
// stock may hold parts from elsewhere too, so it counts at most the line's own.
std::int64_t unsold_cost(const Line& line) {
  const auto qty = std::max<std::int64_t>(line.qty, 1);
  const auto on_hand = std::clamp<std::int64_t>(line.remaining_stock, 0, qty);
  return part_unit_cost(line.allocated_cost_cents, qty) * on_hand;
}

Result<json::Value> list_entry(db::Connection& connection, Teardown teardown) {
  const auto id = teardown.id;
  auto lines = TRY(db::query_rows(connection,
                                  "SELECT l.id, l.component_id, l.disposition, l.functional_grade, "
                                  "l.cosmetic_grade, l.qty, l.product_barcode, l.pull_code, "
                                  "l.allocated_cost_cents, l.expected_price_cents, l.notes, "
                                  "l.stocked_at, COALESCE(p.stock_quantity, 0), p.name "
                                  "FROM phone_teardown_lines l LEFT JOIN products p ON p.barcode = l.product_barcode "
                                  "WHERE l.teardown_id = ?1 ORDER BY l.allocated_cost_cents DESC, l.id",
                                  {id}, read_line));
  const auto revenue = TRY(db::query_row(connection,
                                         "SELECT COALESCE(SUM(subtotal_cents), 0) FROM sale_items WHERE barcode IN "
                                         "(SELECT product_barcode FROM phone_teardown_lines "
                                         "WHERE teardown_id = ?1 AND product_barcode IS NOT NULL)",
                                         {id}, db::read_int64));
  std::int64_t unsold = 0;
  json::Array line_values;
  for (auto& line : lines) {
    unsold += unsold_cost(line);
    line_values.emplace_back(std::move(line.object));
  }
  teardown.object.set("lines", json::Value(std::move(line_values)));
  teardown.object.set("realized_revenue_cents", revenue);
  teardown.object.set("unsold_cost_cents", unsold);
  return json::Value(std::move(teardown.object));
}

}  // namespace

Result<json::Value> db_phone_teardown_list(db::Database& db, bool include_reversed, std::int64_t limit) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  const std::string sql = std::string(kTeardownColumns) +
                          (include_reversed ? "" : "WHERE reversed_at IS NULL ") +
                          "ORDER BY torn_down_at DESC, id DESC LIMIT ?1";
  auto teardowns = TRY(db::query_rows(connection, sql, {std::max<std::int64_t>(limit, 1)}, read_teardown));
  json::Array entries;
  for (auto& teardown : teardowns) entries.push_back(TRY(list_entry(connection, std::move(teardown))));
  return json::Value(std::move(entries));
}

}  // namespace pos::phone
