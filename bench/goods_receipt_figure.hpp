// A goods receipt of a 50-line purchase order on a shop of 100,000 products,
// through `db_purchase_order_receive` (the operation behind
// `purchase_order_receive`), beside the same writes done by hand with the
// SQLite C API in one transaction: the receipt header and lines, stock and
// cost of each product, its cost history, the order lines and the order, the
// business event with one entity a line, one cost layer and one movement a
// line, the audit row and the stored answer. Each run receives a fresh order
// (operation and plain SQL alike); the figure is the median of 5 runs after
// one warm-up, the ratio operation / plain SQL.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "plain_sql.hpp"
#include "purchasing/goods_receipt_store.hpp"
#include "schema/init_schema.hpp"

namespace pos::bench::goods_receipt {

using Clock = std::chrono::steady_clock;

inline constexpr std::int64_t kProducts = 100'000;
inline constexpr int kLines = 50;
inline constexpr int kOrders = 2 * (kRuns + 1);

inline std::string barcode_of(int order, int line) {
  return "P" + std::to_string(1 + (static_cast<std::int64_t>(order) * 7919 + line * 1931) % kProducts);
}

inline Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("INSERT INTO suppliers (id, name) VALUES (1, 'Bench supplier')"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
          "stock_quantity_real) SELECT i, 'P' || i, 'Product ' || i, 5, 500, (50 + i % 300) / 100.0, 50 + i % 300, "
          "i % 40, i % 40 FROM n"));
  for (int order = 0; order < kOrders; ++order) {
    const auto id = "po-" + std::to_string(order);
    TRY(db::conn_execute(c,
                         "INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, "
                         "subtotal_cents, total_amount_cents, created_by_name, created_at, updated_at) "
                         "VALUES (?1, ?2, 1, 'Bench supplier', 'sent', 0, 0, 'Bench', '2026-01-01T00:00:00+00:00', "
                         "'2026-01-01T00:00:00+00:00')",
                         {id, "PO-BENCH-" + std::to_string(order)}));
    for (int line = 0; line < kLines; ++line)
      TRY(db::conn_execute(c,
                           "INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, "
                           "product_name, quantity_ordered, unit_cost_cents, created_at) "
                           "VALUES (?1, ?2, ?3, ?4, 'Product', 10, ?5, '2026-01-01T00:00:00+00:00')",
                           {id + ":" + std::to_string(line), id, line + 1, barcode_of(order, line), 100 + line}));
  }
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

inline purchasing::ReceivePurchaseOrderInput input_of(int order) {
  purchasing::ReceivePurchaseOrderInput input;
  input.purchase_order_id = "po-" + std::to_string(order);
  input.expected_version = 1;
  for (int line = 0; line < kLines; ++line) {
    purchasing::ReceiveLineInput received;
    received.line_id = input.purchase_order_id + ":" + std::to_string(line);
    received.received_qty = 6;
    input.lines.push_back(std::move(received));
  }
  return input;
}

// The receipt's writes by hand, in one transaction, values computed here.
inline void plain_receipt(sqlite3* db, int order, int serial) {
  const auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  };
  const auto step = [&](sqlite3_stmt* s) {
    while (true) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) return;
      if (rc != SQLITE_ROW) die(sqlite3_errmsg(db));
    }
  };
  const std::string id = "po-" + std::to_string(order);
  const std::string now = "2026-03-01T10:00:00+00:00";
  const std::string tag = std::to_string(serial);
  exec("BEGIN IMMEDIATE");
  RawStatement grn(db, "INSERT INTO grn (grn_number, po_id, supplier_id, supplier_name, received_at, received_by, notes) "
                       "VALUES ((SELECT COALESCE(MAX(grn_number),0)+1 FROM grn), ?1, 1, 'Bench supplier', ?2, 'Bench', '')");
  step(grn.run({id, now}));
  const std::int64_t grn_id = sqlite3_last_insert_rowid(db);
  RawStatement line_read(db, "SELECT product_barcode, quantity_ordered, quantity_received, unit_cost_cents "
                             "FROM purchase_order_lines WHERE id = ?1 AND purchase_order_id = ?2");
  RawStatement grn_line(db, "INSERT INTO grn_lines (grn_id, product_barcode, product_name, ordered_qty, received_qty, "
                            "rejected_qty, reject_reason, unit_cost_cents, source_po_line_id) "
                            "VALUES (?1, ?2, 'Product', 10, 6, 0, '', ?3, ?4)");
  RawStatement product_read(db, "SELECT stock_quantity, cost_price_cents FROM products WHERE barcode = ?1");
  RawStatement product_write(db, "UPDATE products SET stock_quantity = stock_quantity + 6, stock_quantity_real = "
                                 "stock_quantity_real + 6, cost_price = ?1 / 100.0, cost_price_cents = ?1 WHERE barcode = ?2");
  RawStatement history(db, "INSERT INTO cost_price_history (product_barcode, old_cost, new_cost, changed_at, source) "
                           "VALUES (?1, ?2 / 100.0, ?3 / 100.0, ?4, 'purchase_receipt')");
  RawStatement line_write(db, "UPDATE purchase_order_lines SET quantity_received = quantity_received + 6 WHERE id = ?1");
  RawStatement entity(db, "INSERT INTO rewind_event_entities (event_id, role, entity_type, entity_id, quantity, "
                          "amount_cents, metadata_json) VALUES (?1, 'received_item', 'product', ?2, 6, ?3, '{}')");
  RawStatement layer(db, "INSERT INTO inventory_cost_layers (id, product_barcode, source_kind, source_id, source_line_id, "
                         "source_event_id, acquired_at, unit_cost_cents, quantity_received, quantity_remaining) "
                         "VALUES (?1, ?2, 'grn', ?3, ?4, ?5, ?6, ?7, 6, 6)");
  RawStatement movement(db, "INSERT INTO inventory_layer_movements (id, layer_id, movement_type, quantity, "
                            "business_event_id, reference_type, reference_id, created_at) "
                            "VALUES (?1, ?2, 'receipt', 6, ?3, 'grn', ?4, ?5)");
  const std::string event_id = "plain-event-" + tag;
  struct Line {
    std::string barcode;
    std::int64_t unit_cost;
    std::int64_t grn_line_id;
  };
  std::vector<Line> lines;
  for (int n = 0; n < kLines; ++n) {
    const auto line_id = id + ":" + std::to_string(n);
    auto* s = line_read.run({line_id, id});
    if (sqlite3_step(s) != SQLITE_ROW) die("line");
    Line line{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_int64(s, 3), 0};
    step(grn_line.run({grn_id, line.barcode, line.unit_cost, line_id}));
    line.grn_line_id = sqlite3_last_insert_rowid(db);
    s = product_read.run({line.barcode});
    if (sqlite3_step(s) != SQLITE_ROW) die("product");
    const auto stock = sqlite3_column_int64(s, 0);
    const auto cost = sqlite3_column_int64(s, 1);
    const auto new_cost = (stock * cost + 6 * line.unit_cost + (stock + 6) / 2) / (stock + 6);
    step(product_write.run({new_cost, line.barcode}));
    step(history.run({line.barcode, cost, new_cost, now}));
    step(line_write.run({line_id}));
    lines.push_back(std::move(line));
  }
  RawStatement order_write(db, "UPDATE purchase_orders SET status = CASE WHEN (SELECT COUNT(*)=0 FROM "
                               "purchase_order_lines WHERE purchase_order_id=?1 AND quantity_received < quantity_ordered) "
                               "THEN 'received' ELSE 'partial' END, updated_at = ?2, version = version + 1 "
                               "WHERE id = ?1 AND version = 1");
  step(order_write.run({id, now}));
  RawStatement event(db, "INSERT INTO rewind_business_events (event_id, event_type, source_table, source_id, occurred_at, "
                         "actor_user_id, actor_name, eligibility, summary, payload_json, state_hash) "
                         "VALUES (?1, 'purchase.received', 'grn', ?2, ?3, NULL, 'Bench', 'repairable', 'PO', '{}', 'x')");
  step(event.run({event_id, std::to_string(grn_id), now}));
  for (const auto& line : lines) {
    step(entity.run({event_id, line.barcode, 6 * line.unit_cost}));
    const auto layer_id = "plain-layer-" + tag + "-" + std::to_string(line.grn_line_id);
    step(layer.run({layer_id, line.barcode, std::to_string(grn_id), std::to_string(line.grn_line_id), event_id, now,
                    line.unit_cost}));
    step(movement.run({"plain-move-" + tag + "-" + std::to_string(line.grn_line_id), layer_id, event_id,
                       std::to_string(grn_id), now}));
  }
  RawStatement audit(db, "INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, "
                         "old_value, new_value, severity) VALUES (?1, ?2, 'purchase_order.received', 'Bench', 'GRN', "
                         "'purchase_order', ?3, '{}', '{}', 'info')");
  step(audit.run({"plain-audit-" + tag, now, id}));
  RawStatement operation(db, "INSERT INTO purchase_order_operations (idempotency_key, operation_kind, request_hash, "
                             "result_json, created_at) VALUES (?1, 'receive', 'x', '{}', ?2)");
  step(operation.run({"plain-key-" + tag, now}));
  exec("COMMIT");
}

// Seeds its own shop file, prints its figure and removes the file.
inline void run_figure() {
  const auto folder = std::filesystem::temp_directory_path() / ("pos-goods-receipt-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  db::Database database(must(db::open_store_database(folder / "store.db"), "open"));

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %lld products and %d orders of %d lines in %.1f s\n", static_cast<long long>(kProducts), kOrders,
              kLines, std::chrono::duration<double>(Clock::now() - seeding).count());

  int next_operation = 0;
  int next_plain = kOrders / 2;
  const purchasing::ReceiptActor actor{std::nullopt, "Bench"};
  const auto ms = medians(
      [&] {
        const int order = next_operation++;
        must(purchasing::db_purchase_order_receive(database, input_of(order), "key-" + std::to_string(order), actor,
                                                   std::chrono::system_clock::now()),
             "receive");
      },
      [&] {
        const int order = next_plain++;
        auto guard = must(database.conn(), "lock");
        plain_receipt(guard->handle(), order, order);
      });
  report("purchase_order_receive, 50 lines", ms, std::to_string(kProducts) + " products");
  std::filesystem::remove_all(folder);
}

}  // namespace pos::bench::goods_receipt
