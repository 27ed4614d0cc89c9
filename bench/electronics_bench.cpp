// The electronics register with 100,000 items. The lookup by serial and by
// IMEI (`db_electronics_register_get_by_serial`, 1,000 lookups a run) is set
// beside the prepared key query and one record read by hand with the SQLite
// C API on the same connection; a sale's `mark_electronics_sold` (200 items,
// each in its own immediate transaction) beside its bare guarded UPDATE in
// the same kind of transaction. Then the first list page of 100 and a search
// page on their own. Each figure is the median of 5 runs after one warm-up;
// the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_list_store.hpp"
#include "electronics/electronics_lookup_store.hpp"
#include "electronics/electronics_sale.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 100'000;
constexpr int kLookups = 1'000;
constexpr int kSales = 200;

std::string serial_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "SN-%06d", i);
  return text;
}

std::string imei_of(int i) {
  char text[24];
  std::snprintf(text, sizeof text, "35%013d", i);
  return text;
}

// The hand-written lookup: the live id by one key, then the 39 columns copied
// out as a reader would.
std::size_t plain_lookup(RawStatement& find, RawStatement& record, const std::string& key) {
  auto* f = find.run({key});
  if (sqlite3_step(f) != SQLITE_ROW) die("plain lookup found nothing for " + key);
  auto* r = record.run({sqlite3_column_int64(f, 0)});
  std::size_t cells = 0;
  if (sqlite3_step(r) != SQLITE_ROW) die("plain record read found nothing");
  for (int c = 0; c < sqlite3_column_count(r); ++c) {
    if (sqlite3_column_type(r, c) == SQLITE_TEXT) cells += text_or_none(r, c)->size();
    else cells += sqlite3_column_int64(r, c) != 0;
  }
  return cells;
}

void run_in_transaction(sqlite3* raw, const std::function<void()>& step) {
  if (sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
  step();
  if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-electronics-bench");
  db::Database database = store.open();

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    must(db::conn_execute_batch(*guard, R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO electronics_register (created_at, updated_at, device_type, brand, model, serial_number, imei,
    mac_address, product_barcode, purchase_price_cents, selling_price_cents, notes, serial_norm, imei_norm, mac_norm)
SELECT strftime('%Y-%m-%dT%H:%M:%S+00:00', '2025-01-01 00:00:00', '+' || i || ' minutes'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2025-01-01 00:00:00', '+' || i || ' minutes'),
       CASE i % 3 WHEN 0 THEN 'tablet' WHEN 1 THEN 'laptop' ELSE 'console' END,
       CASE i % 4 WHEN 0 THEN 'Lenovo' WHEN 1 THEN 'Apple' WHEN 2 THEN 'Sony' ELSE 'Dell' END,
       'Model ' || (i % 97), printf('SN-%06d', i), printf('35%013d', i), printf('AA:BB:%02X:%02X:%02X', i / 65536 % 256, i / 256 % 256, i % 256),
       printf('EB-%06d', i), 10000 + i % 5000, 15000 + i % 5000, 'bench item', printf('SN-%06d', i),
       printf('35%013d', i), printf('AABB%02X%02X%02X', i / 65536 % 256, i / 256 % 256, i % 256)
FROM n;
INSERT INTO products (barcode, name, price, price_cents, stock_quantity)
SELECT product_barcode, 'Item ' || id, 150.0, 15000, 1 FROM electronics_register WHERE id <= 2000;
COMMIT;)"),
         "seed");
  }
  std::printf("seeded %d items in %.1f s\n", kItems, std::chrono::duration<double>(Clock::now() - seeding).count());

  std::optional<RawStatement> scan_serial, by_serial, by_imei, record, bare_sold;
  sqlite3* raw = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    raw = guard->handle();
    // As written, these cannot use the partial unique indexes (nothing tells
    // SQLite that the key is not ''), so each is a scan of the register;
    // the indexed forms below are the fair comparison.
    scan_serial.emplace(raw, "SELECT id FROM electronics_register WHERE serial_norm=?1 AND deleted_at IS NULL");
    by_serial.emplace(raw,
                      "SELECT id FROM electronics_register WHERE serial_norm=?1 AND serial_norm<>'' AND "
                      "deleted_at IS NULL");
    by_imei.emplace(raw,
                    "SELECT id FROM electronics_register WHERE imei_norm=?1 AND imei_norm<>'' AND deleted_at IS NULL");
    record.emplace(raw, POS_ELECTRONICS_RECORD_SELECT_SQL "FROM electronics_register WHERE id=?1");
    bare_sold.emplace(raw,
                      "UPDATE electronics_register SET lifecycle_status='sold', sold_at=?1, version=version+1, "
                      "updated_at=?1 WHERE id=?2 AND version=?3 AND deleted_at IS NULL AND lifecycle_status <> 'sold'");
  }

  // Spread over the table; the same keys for both sides.
  std::vector<int> picks;
  for (int k = 0; k < kLookups; ++k) picks.push_back(1 + (k * 7919) % kItems);

  std::size_t found = 0, cells = 0;
  const auto serial_ms = medians(
      [&] {
        found = 0;
        for (int i : picks)
          // Typed in lower case: the key query meets the upper-cased key.
          found += !must(electronics::db_electronics_register_get_by_serial(database, "sn-" + serial_of(i).substr(3)),
                         "lookup")
                         .is_null();
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        for (int i : picks) cells += plain_lookup(*by_serial, *record, serial_of(i));
      });
  if (found != picks.size()) die("the serial lookup missed items");
  report("get_by_serial by serial (1,000 lookups)", serial_ms, "IMEI key tried first, then the serial key");
  const auto scan_ms = medians(
      [&] {
        for (int i : picks)
          (void)must(electronics::db_electronics_register_get_by_serial(database, serial_of(i)), "lookup");
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        for (int i = 0; i < 20; ++i) cells += plain_lookup(*scan_serial, *record, serial_of(picks[i]));
      },
      1);
  std::printf("%-44s plain SQL without \"serial_norm<>''\": %.3f ms a lookup (a scan), operation %.3f ms\n",
              "", scan_ms.second / 20, scan_ms.first / kLookups);

  const auto imei_ms = medians(
      [&] {
        found = 0;
        for (int i : picks)
          found += !must(electronics::db_electronics_register_get_by_serial(database, imei_of(i)), "lookup").is_null();
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        for (int i : picks) cells += plain_lookup(*by_imei, *record, imei_of(i));
      });
  if (found != picks.size()) die("the IMEI lookup missed items");
  report("get_by_serial by IMEI (1,000 lookups)", imei_ms, "imei_norm or imei2_norm");

  // Each run sells its own items, so no run meets an item already sold.
  int next_sold = 1, next_bare = 50'001;
  const auto sold_ms = medians(
      [&] {
        for (int k = 0; k < kSales; ++k) {
          auto guard = must(database.conn(), "lock");
          auto tx = must(db::Transaction::immediate(*guard), "begin");
          const std::string serial = serial_of(next_sold++);
          if (!must(electronics::mark_electronics_sold(*guard, std::nullopt, serial, std::nullopt, ""), "mark sold"))
            die("mark sold found nothing");
          must(tx.commit(), "commit");
        }
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        for (int k = 0; k < kSales; ++k) {
          const std::int64_t id = next_bare++;
          run_in_transaction(raw, [&] {
            auto* s = bare_sold->run({std::string("2026-03-01T10:00:00+00:00"), id, std::int64_t{1}});
            if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(raw) != 1) die("bare update changed nothing");
          });
        }
      });
  report("mark_electronics_sold (200 sales)", sold_ms, "find, guarded update, stock, audit row; commit each");

  // The statements alone: 200 marks in one transaction, rolled back so each
  // run meets the same unsold items.
  const auto marks_ms = medians(
      [&] {
        auto guard = must(database.conn(), "lock");
        auto tx = must(db::Transaction::immediate(*guard), "begin");
        for (int k = 0; k < kSales; ++k)
          if (!must(electronics::mark_electronics_sold(*guard, std::nullopt, serial_of(20'001 + k), std::nullopt, ""),
                    "mark sold"))
            die("mark sold found nothing");
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        if (sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
        for (int k = 0; k < kSales; ++k) {
          auto* s = bare_sold->run({std::string("2026-03-01T10:00:00+00:00"), std::int64_t{20'001 + k}, std::int64_t{1}});
          if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(raw) != 1) die("bare update changed nothing");
        }
        if (sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(raw));
      });
  report("mark_electronics_sold, one transaction", marks_ms, "200 marks beside 200 bare UPDATEs, rolled back");

  json::Value page;
  electronics::ElectronicsListQuery first_page;
  electronics::ElectronicsListQuery search_page;
  search_page.search = "sn-0999";
  std::vector<double> first_runs, search_runs;
  for (int i = 0; i <= kRuns; ++i) {
    const double first = millis_of([&] {
      page = must(electronics::db_electronics_register_list_page(database, first_page), "list page");
    });
    if (page.get("items")->as_array().size() != 100) die("the first page is not full");
    const double search = millis_of([&] {
      page = must(electronics::db_electronics_register_list_page(database, search_page), "search page");
    });
    if (i > 0) {
      first_runs.push_back(first);
      search_runs.push_back(search);
    }
  }
  std::ranges::sort(first_runs);
  std::ranges::sort(search_runs);
  std::printf("%-44s operation %9.3f ms\n", "first list page of 100", first_runs[kRuns / 2]);
  std::printf("%-44s operation %9.3f ms   (%zu items)\n", "search page 'sn-0999'", search_runs[kRuns / 2],
              page.get("items")->as_array().size());
  (void)cells;
  return 0;
}
