#include "checkout/post_sale_stock_check.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "commands/blocking_task.hpp"
#include "db/statement.hpp"

namespace pos::checkout {
namespace {

struct StockSnapshot {
  std::string name;
  std::string barcode;
  std::int32_t stock_quantity = 0;
  std::int32_t min_stock = 0;
};

Result<StockSnapshot> read_snapshot(const db::Row& row) {
  return StockSnapshot{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int32(2)), TRY(row.get_int32(3))};
}

std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

void check_stock_after_sale(db::Database& db, std::int64_t sale_id, const std::vector<SaleItem>& lines,
                            const NotificationSink& dispatch) {
  const auto logger = log::target("app_lib");
  logger->info("[create_sale_with_payment] Background stock-check task started for sale_id={}, items={}", sale_id,
               lines.size());
  const auto started = std::chrono::steady_clock::now();
  std::vector<StockSnapshot> rows;
  {
    auto guard = db.conn();
    if (!guard) {
      logger->error("[create_sale_with_payment] Background stock-check: failed to get DB connection: {}",
                    guard.error().message);
      return;
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
      auto row = db::query_row(**guard, "SELECT name, barcode, stock_quantity, min_stock FROM products WHERE id = ?1",
                               {lines[n].product_id}, read_snapshot);
      if (!row) {
        logger->warn("[create_sale_with_payment] Item {}/{}: product_id={} query failed: {}", n + 1, lines.size(),
                     lines[n].product_id, row.error().message);
        continue;
      }
      rows.push_back(std::move(*row));
    }
  }
  logger->info("[create_sale_with_payment] Stock snapshot collected for sale_id={} ({} rows) in {}ms — dispatching now",
               sale_id, rows.size(), elapsed_ms(started));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto row_started = std::chrono::steady_clock::now();
    if (row.stock_quantity < 1) {
      logger->info("[create_sale_with_payment] Item {}: {} (barcode={}) is OUT OF STOCK (qty={}), dispatching StockOut",
                   i + 1, row.name, row.barcode, row.stock_quantity);
      if (dispatch) dispatch("stock.out", json::Value::object({{"product", row.name}, {"barcode", row.barcode}}));
    } else if (row.stock_quantity <= row.min_stock) {
      logger->info(
          "[create_sale_with_payment] Item {}: {} (barcode={}) is LOW STOCK (qty={}, min={}), dispatching StockLow",
          i + 1, row.name, row.barcode, row.stock_quantity, row.min_stock);
      if (dispatch)
        dispatch("stock.low", json::Value::object({{"product", row.name},
                                                   {"barcode", row.barcode},
                                                   {"remaining", row.stock_quantity},
                                                   {"min_stock", row.min_stock}}));
    } else {
      logger->debug("[create_sale_with_payment] Item {}: {} (barcode={}) stock OK (qty={}, min={})", i + 1, row.name,
                    row.barcode, row.stock_quantity, row.min_stock);
    }
    logger->debug("[create_sale_with_payment] Item {} dispatch done in {}ms", i + 1, elapsed_ms(row_started));
  }
  logger->info("[create_sale_with_payment] Background stock-check task completed for sale_id={} in {}ms", sale_id,
               elapsed_ms(started));
}

void run_post_sale_stock_check(db::Database db, std::int64_t sale_id, std::vector<SaleItem> lines,
                               NotificationSink dispatch) {
  commands::shared_blocking_pool().post(
      [db = std::move(db), sale_id, lines = std::move(lines), dispatch = std::move(dispatch)]() mutable {
        check_stock_after_sale(db, sale_id, lines, dispatch);
      });
}

}  // namespace pos::checkout
