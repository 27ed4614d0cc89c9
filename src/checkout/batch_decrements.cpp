// The batches a sale takes its units from. The screen names each batch row
// and how much leaves it; the amounts per batch must match what the sale's
// batch-tracked lines sell, and no batch may go below what it holds. The
// product's own count is not touched here: the line's decrement took it.
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "checkout/stock_stages.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

constexpr std::string_view kBatchRow =
    "SELECT product_barcode, batch_id, quantity FROM product_batches WHERE id = ?1";
constexpr std::string_view kTakeFromBatch =
    "UPDATE product_batches SET quantity = quantity - ?1 WHERE id = ?2 AND quantity >= ?1";

// (product barcode, batch label), compared as exact texts.
using BatchKey = std::pair<std::string, std::string>;

struct BatchRow {
  std::string product_barcode;
  std::string label;
  double quantity = 0.0;
};

struct RowNeed {
  double needed = 0.0;
  double on_hand = 0.0;  // as read
};

std::unexpected<Error> refusal(const std::string& message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

// Quantities in messages read as people write them: 2.5, 3.
std::string number_text(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::map<BatchKey, double> sold_per_batch(const std::vector<SaleItem>& lines) {
  std::map<BatchKey, double> sold;
  for (const auto& line : lines) {
    if (!db::non_blank_text(line.batch_id)) continue;
    sold[{line.barcode, *line.batch_id}] += line.quantity;
  }
  return sold;
}

Result<BatchRow> read_batch_row(const db::Row& row) {
  return BatchRow{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_double(2))};
}

}  // namespace

Result<void> apply_batch_decrements(db::Connection& connection, const SaleRequest& request) {
  const auto sold = sold_per_batch(request.items);
  // An empty list names no batch either; it gets the same answer as none.
  if (!request.batch_decrements || request.batch_decrements->empty()) {
    if (sold.empty()) return {};
    return db::sql_invalid_input_error_copy("Batch-tracked sale items require batch decrements");
  }

  std::map<BatchKey, double> decremented;
  std::map<std::int64_t, RowNeed> per_row;
  for (const auto& decrement : *request.batch_decrements) {
    if (!std::isfinite(decrement.qty) || decrement.qty <= 0.0)
      return db::sql_invalid_input_error_copy("Batch decrement quantity must be positive");
    const std::string id = std::to_string(decrement.batch_id);
    const auto row = db::query_row(connection, kBatchRow, {decrement.batch_id}, read_batch_row);
    if (!row) return refusal("Batch " + id + " not found");
    if (row->product_barcode != decrement.product_barcode)
      return refusal("Batch " + id + " belongs to product " + row->product_barcode + ", not " +
                     decrement.product_barcode);
    decremented[{row->product_barcode, row->label}] += decrement.qty;
    auto& need = per_row.try_emplace(decrement.batch_id, RowNeed{0.0, row->quantity}).first->second;
    need.needed += decrement.qty;
  }

  for (const auto& [key, quantity] : sold) {
    const auto found = decremented.find(key);
    const double taken = found == decremented.end() ? 0.0 : found->second;
    if (std::fabs(taken - quantity) > std::numeric_limits<double>::epsilon())
      return db::sql_invalid_input_error_copy("Batch decrement quantity for " + key.first + " / " + key.second +
                                              " does not match sold quantity");
  }
  for (const auto& [key, quantity] : decremented) {
    if (!sold.contains(key))
      return db::sql_invalid_input_error_copy("Batch decrement for " + key.first + " / " + key.second +
                                              " has no matching sale item");
  }

  for (const auto& [row_id, need] : per_row) {
    const std::string id = std::to_string(row_id);
    if (need.on_hand < need.needed)
      return refusal("Batch " + id + " was just sold by another cashier (available: " + number_text(need.on_hand) +
                     ", needed: " + number_text(need.needed) + "). Please rescan.");
    if (TRY(db::conn_execute(connection, kTakeFromBatch, {need.needed, row_id})) != 1)
      return refusal("Batch " + id + " decrement failed");
  }
  return {};
}

}  // namespace pos::checkout
