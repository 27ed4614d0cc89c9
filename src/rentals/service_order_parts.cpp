#include "rentals/service_order_parts.hpp"

#include <cmath>
#include <limits>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::rentals {
namespace {

constexpr std::string_view kQuantityOutOfRange = "Service order part quantity is out of range";

// A JSON number cut toward zero, saturating at the 64-bit bounds.
std::int64_t truncated(const json::Value& v) {
  if (v.kind() == json::Value::Kind::Int) return v.as_int();
  if (v.kind() == json::Value::Kind::UInt) {
    return v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(v.as_uint());
  }
  const double d = std::trunc(v.as_real());
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

bool fits_int32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

Result<bool> service_order_parts_taken(db::Connection& c, std::int64_t order_id) {
  const auto stamp = TRY(db::query_optional_row(
      c, "SELECT COALESCE(parts_deducted_at, parts_decremented_at) FROM service_orders WHERE id = ?1", {order_id},
      [](const db::Row& row) { return row.get_optional_text(0); }));
  return stamp && *stamp;
}

Result<void> take_parts_list_from_stock(db::Connection& c, std::int64_t order_id, std::string_view parts_json,
                                        std::string_view now) {
  struct Take {
    std::string barcode;
    std::int64_t quantity;
  };
  std::vector<Take> takes;
  // Anything but an array takes nothing; elements that are not objects, or
  // lack a barcode or a numeric quantity, are passed over.
  const auto parsed = json::parse_json_value_text(parts_json);
  if (parsed && parsed->is_array()) {
    for (const auto& element : parsed->as_array()) {
      if (!element.is_object()) continue;
      const json::Value* code = element.get("barcode");
      if (!code || !code->is_string()) code = element.get("part_sku");
      if (!code || !code->is_string()) continue;
      const json::Value* quantity = element.get("quantity");
      if (!quantity || !quantity->is_number()) continue;
      const auto whole = truncated(*quantity);
      // Refused rather than cut to its low 32 bits, which would turn a huge
      // quantity into some unrelated one.
      if (!fits_int32(whole)) return std::unexpected(db::invalid_parameter_error(kQuantityOutOfRange));
      if (db::trim_unicode(code->as_string()).empty()) continue;
      takes.push_back({code->as_string(), whole});
    }
  }
  for (const auto& take : takes) {
    // A single part that cannot be updated does not hold up the completion.
    (void)db::conn_execute(c, "UPDATE products SET stock_quantity = MAX(0, stock_quantity + ?1) WHERE barcode = ?2",
                           {-take.quantity, take.barcode});
  }
  TRY(db::conn_execute(c, "UPDATE service_orders SET parts_deducted_at = ?1 WHERE id = ?2", {now, order_id}));
  return {};
}

Result<void> db_service_order_record_parts_usage(db::Database& db, std::int64_t order_id,
                                                 const std::vector<RepairPartInput>& parts,
                                                 const std::optional<std::string>& deducted_by, std::string_view now) {
  for (const auto& part : parts) {
    if (!std::isfinite(part.qty) || std::trunc(part.qty) != part.qty) {
      return std::unexpected(db::invalid_parameter_error("Part quantities must be whole numbers"));
    }
    if (std::fabs(part.qty) > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
      return std::unexpected(db::invalid_parameter_error(kQuantityOutOfRange));
    }
  }
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (TRY(service_order_parts_taken(*guard, order_id))) return tx.commit();
  const std::string person = deducted_by.value_or("system");
  for (const auto& part : parts) {
    if (part.qty <= 0) continue;
    const auto quantity = static_cast<std::int64_t>(part.qty);
    const auto product_id = TRY(db::query_optional_row(*guard, "SELECT id FROM products WHERE barcode = ?1",
                                                       {part.barcode}, db::read_int64));
    if (product_id) {
      const auto changed = TRY(db::conn_execute(
          *guard, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE id = ?2", {quantity, *product_id}));
      if (changed == 0) {
        return std::unexpected(
            db::invalid_parameter_error("Product " + part.barcode + " not found or already deleted"));
      }
    }
    TRY(db::conn_execute(*guard,
                         "INSERT INTO repair_parts_usage (service_order_id, product_id, barcode, qty, unit_cost_cents, "
                         "deducted_at, deducted_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                         {order_id, product_id, part.barcode, part.qty, part.unit_cost_cents, now, person}));
  }
  TRY(db::conn_execute(*guard, "UPDATE service_orders SET parts_decremented_at = ?1, parts_deducted_at = ?1 WHERE id = ?2",
                       {now, order_id}));
  return tx.commit();
}

}  // namespace pos::rentals
