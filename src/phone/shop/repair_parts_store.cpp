#include "phone/shop/repair_parts_store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <date/date.h>
#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "phone/shop/phone_shop_lookups.hpp"

namespace pos::phone {
namespace {

// The ledger's own time form, the one SQLite's CURRENT_TIMESTAMP writes.
std::string ledger_time(std::chrono::system_clock::time_point now) {
  return date::format("%Y-%m-%d %H:%M:%S", std::chrono::floor<std::chrono::seconds>(now));
}

std::int32_t clamp_to_int32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (value <= lo) return std::numeric_limits<std::int32_t>::min();
  if (value >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

bool is_whole_quantity(double qty) { return std::isfinite(qty) && qty >= 0.0 && std::trunc(qty) == qty; }

// What the list wants of one barcode, in the order the list first names it.
struct Wanted {
  std::string barcode;
  double total = 0.0;
  std::optional<std::int64_t> unit_cost_cents;  // the first entry's
};

Result<void> give_back(db::Connection& connection, const std::string& barcode, const RepairPartReversal& row,
                       std::string_view actor_name, const std::string& at) {
  TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode = ?2",
                       {std::int64_t{clamp_to_int32(std::trunc(row.qty))}, barcode}));
  const auto changed =
      TRY(db::conn_execute(connection,
                           "UPDATE repair_parts_usage SET reversed_at = ?1, reversed_by = ?2 "
                           "WHERE id = ?3 AND reversed_at IS NULL",
                           {at, std::string(actor_name), row.id}));
  if (changed != 1) return db::sql_invalid_input_error_copy("repair part row changed during the sync");
  return {};
}

Result<void> take(db::Connection& connection, std::int64_t service_order_id, const Wanted& wanted, double need,
                  std::string_view actor_name, const std::string& at) {
  const auto product_id = TRY(select_products_id_by_barcode(connection, wanted.barcode));
  const auto stock = TRY(select_products_stock_quantity_by_barcode(connection, wanted.barcode));
  const std::int32_t have = stock.value_or(0);
  const std::int32_t whole_need = clamp_to_int32(std::ceil(need));
  if (have < whole_need)
    return db::sql_invalid_input_error_owned(
        fmt::format("Insufficient stock for {} (have {}, need {})", wanted.barcode, have, whole_need));
  TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = stock_quantity - ?1 WHERE barcode = ?2",
                       {std::int64_t{whole_need}, wanted.barcode}));
  TRY(db::conn_execute(connection,
                       "INSERT INTO repair_parts_usage "
                       "(service_order_id, product_id, barcode, qty, unit_cost_cents, deducted_at, deducted_by) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       {service_order_id, product_id, wanted.barcode, need, wanted.unit_cost_cents, at,
                        std::string(actor_name)}));
  return {};
}

}  // namespace

Result<std::vector<RepairPartUsage>> db_repair_parts_list(db::Database& db, std::int64_t service_order_id) {
  auto guard = TRY(db.conn());
  return list_repair_part_usage(*guard, service_order_id);
}

Result<void> db_repair_parts_sync(db::Database& db, std::int64_t service_order_id,
                                  const std::vector<RepairPartInput>& parts, std::string_view actor_name,
                                  std::chrono::system_clock::time_point now) {
  std::vector<Wanted> wanted;
  std::map<std::string, std::size_t> wanted_index;
  for (const auto& part : parts) {
    if (!is_whole_quantity(part.qty))
      return db::sql_invalid_input_error_owned(fmt::format(
          "Invalid quantity for {}: quantities must be whole numbers of 0 or more", part.barcode));
    auto [it, fresh] = wanted_index.emplace(part.barcode, wanted.size());
    if (fresh) wanted.push_back({part.barcode, 0.0, part.unit_cost_cents});
    wanted[it->second].total += part.qty;
  }
  const std::string at = ledger_time(now);

  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));

  // Rows in use per barcode, newest first: the highest row id is the latest
  // take, whichever writer made it and however it wrote its time.
  auto rows = TRY(list_repair_part_reversals(*guard, service_order_id));
  std::ranges::sort(rows, std::ranges::greater{}, &RepairPartReversal::id);
  std::map<std::string, std::vector<RepairPartReversal>> in_use;
  for (auto& row : rows) in_use[row.barcode].push_back(row);

  // Every give-back runs before any take, so stock freed by one barcode's
  // fall is on the shelf before the takes look at it.
  std::map<std::string, double> remaining;
  for (const auto& [barcode, rows_of_barcode] : in_use) {
    const auto found = wanted_index.find(barcode);
    const double target = found == wanted_index.end() ? 0.0 : wanted[found->second].total;
    double total = 0.0;
    for (const auto& row : rows_of_barcode) total += row.qty;
    for (const auto& row : rows_of_barcode) {
      if (total <= target) break;
      TRY(give_back(*guard, barcode, row, actor_name, at));
      total -= row.qty;
    }
    remaining[barcode] = total;
  }

  for (const auto& want : wanted) {
    const auto found = remaining.find(want.barcode);
    const double need = want.total - (found == remaining.end() ? 0.0 : found->second);
    if (need > 0.0) TRY(take(*guard, service_order_id, want, need, actor_name, at));
  }
  TRY(tx.commit());
  return {};
}

}  // namespace pos::phone
