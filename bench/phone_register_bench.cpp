// The handset register on a shop of 100,000 registered handsets (each with
// its product and one or two acquisition cycles): a registration looked up by
// IMEI, second IMEI and serial number (the identifier lookup of the find
// command, and the holder lookup of the identifier checks followed by the
// full record with its possession columns) beside a prepared
// "SELECT * FROM phone_registrations WHERE imei = ?1"; the handset quantity
// guard beside its bare SELECT; and the partial-IMEI search. Each
// figure is the median of 5 runs of 2,000 lookups after one warm-up, as
// microseconds per lookup; the ratio is operation / plain SQL. The query
// plans show which index serves each lookup.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "phone/handset_guards.hpp"
#include "phone/phone_registration_record.hpp"
#include "phone/registration_lookup_store.hpp"
#include "phone/registration_store.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kHandsets = 100'000;
constexpr int kLookups = 2'000;

// Handset i: IMEI 350000000000000 + i, a second IMEI on every other one,
// serial "SN" i, product "PHB" i; cycle 1 for all, sold on every third,
// which then has cycle 2 in stock again.
Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO products (barcode, name, price, price_cents, stock_quantity, category, min_stock, "
          "requires_serial) SELECT 'PHB' || i, 'Handset ' || i, 100, 10000, 1, 'Phones', 0, 1 FROM n"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
          "INSERT INTO phone_registrations (id, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
          "model_number, imei, serial_number, color, os_version, connection_type, source_device_id, "
          "purchase_price_cents, imei2, product_barcode, raw_info_json) "
          "SELECT i, '2026-01-01', 'Seller ' || (i % 700), '0550' || (i % 700), 'CIN' || (i % 700), 'Brand', "
          "'Model ' || (i % 40), 'M', CAST(350000000000000 + i AS TEXT), 'SN' || i, 'black', '14', 'manual', 'dev', "
          "10000, CASE WHEN i % 2 = 0 THEN CAST(860000000000000 + i AS TEXT) ELSE '' END, 'PHB' || i, "
          "'{\"Model\":\"M\"}' FROM n"));
  TRY(run("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, status, sold_at) "
          "SELECT id, 1, '2026-01-01', CASE WHEN id % 3 = 0 THEN 'sold' ELSE 'in_stock' END, "
          "CASE WHEN id % 3 = 0 THEN '2026-01-10 10:00:00' END FROM phone_registrations"));
  TRY(run("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, status) "
          "SELECT id, 2, '2026-02-01', 'in_stock' FROM phone_registrations WHERE id % 3 = 0"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

std::vector<std::int64_t> spread(int count) {
  std::vector<std::int64_t> ids;
  for (int k = 0; k < count; ++k) ids.push_back(1 + (static_cast<std::int64_t>(k) * 7919) % kHandsets);
  return ids;
}

void print_plan(db::Database& database, const std::string& what, const std::string& sql) {
  auto guard = must(database.conn(), "lock");
  std::printf("  plan of %s:\n", what.c_str());
  for (const auto& row : plan_of(guard->handle(), sql)) std::printf("    %s\n", row.c_str());
}

void report_micros(const std::string& what, std::pair<double, double> ms, const std::string& detail) {
  std::printf("%-34s operation %8.2f us   plain SQL %8.2f us   ratio %.2f   (%s)\n", what.c_str(),
              ms.first * 1000.0 / kLookups, ms.second * 1000.0 / kLookups, ms.first / ms.second, detail.c_str());
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const bench::TempStore store("pos-phone-register-bench");
  db::Database database = store.open();
  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %lld handsets in %.1f s\n", static_cast<long long>(kHandsets),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const auto ids = spread(kLookups);
  std::vector<std::string> imeis, second_imeis, serials, barcodes;
  for (const auto id : ids) {
    imeis.push_back(std::to_string(350000000000000 + id));
    second_imeis.push_back(std::to_string(860000000000000 + (id % 2 == 0 ? id : id + 1)));
    serials.push_back("SN" + std::to_string(id));
    barcodes.push_back("PHB" + std::to_string(id));
  }

  // The raw handle stays valid while no guard is held; the plain runs take
  // the lock once per run, the lookups once per lookup, as the command does.
  sqlite3* raw = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    raw = guard->handle();
  }
  RawStatement select_by_imei(raw, "SELECT * FROM phone_registrations WHERE imei = ?1");
  const auto plain_by_imei = [&] {
    auto guard = must(database.conn(), "lock");
    std::size_t cells = 0;
    for (const auto& imei : imeis) {
      auto* s = select_by_imei.run({imei});
      while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(s); ++i) cells += sqlite3_column_type(s, i) != SQLITE_NULL;
    }
    if (cells == 0) die("plain lookup found nothing");
  };
  // The identifier lookup behind `phone_register_find_by_identifier`.
  const auto find = [&](const std::vector<std::string>& keys) {
    return [&] {
      for (const auto& key : keys)
        if (!must(phone::db_phone_register_find_by_identifier(database, key), "find")) die("no hit for " + key);
    };
  };
  report_micros("find by IMEI", medians(find(imeis), plain_by_imei), "search hit with its record");
  report_micros("find by second IMEI", medians(find(second_imeis), plain_by_imei), "search hit with its record");
  report_micros("find by serial number", medians(find(serials), plain_by_imei), "search hit with its record");

  // The registration's own identifier checks: who holds it, then the record.
  const auto holder_then_record = [&](const std::vector<std::string>& keys, bool serial) {
    return [&, serial] {
      auto guard = must(database.conn(), "lock");
      auto& c = *guard;
      for (const auto& key : keys) {
        const auto holder = serial ? must(phone::find_serial_holder(c, key), "serial holder")
                                   : must(phone::find_imei_holder(c, key), "imei holder");
        if (!holder) die("no holder for " + key);
        if (!must(phone::load_phone_registration(c, *holder), "record")) die("no record");
      }
    };
  };
  report_micros("holder + record by IMEI", medians(holder_then_record(imeis, false), plain_by_imei), "");
  report_micros("holder + record by second IMEI", medians(holder_then_record(second_imeis, false), plain_by_imei),
                "");
  report_micros("holder + record by serial", medians(holder_then_record(serials, true), plain_by_imei), "");

  RawStatement bare_guard(raw,
                          "SELECT id FROM phone_registrations WHERE product_barcode = ?1 AND deleted_at IS NULL "
                          "ORDER BY id DESC LIMIT 1");
  report_micros("handset quantity guard",
                medians(
                    [&] {
                      auto guard = must(database.conn(), "lock");
                      for (const auto& barcode : barcodes)
                        if (phone::guard_handset_quantity(*guard, barcode, 2)) die("guard passed a handset");
                    },
                    [&] {
                      auto guard = must(database.conn(), "lock");
                      for (const auto& barcode : barcodes) {
                        auto* s = bare_guard.run({barcode});
                        if (sqlite3_step(s) != SQLITE_ROW) die("bare guard found nothing");
                      }
                    }),
                "refusing 2 units of a handset");

  for (const std::string fragment : {"004242", "0000012", "99999999"}) {
    std::vector<double> runs;
    std::size_t hits = 0;
    for (int run = 0; run < kRuns; ++run)
      runs.push_back(millis_of([&] {
        hits = must(phone::search_phone_registrations_by_imei(database, fragment), "search").size();
      }));
    std::ranges::sort(runs);
    std::printf("partial-IMEI search '%s': %zu hits, median %.2f ms\n", fragment.c_str(), hits,
                runs[static_cast<std::size_t>(kRuns / 2)]);
  }

  const std::string by_id = phone::phone_registration_select() + " WHERE pr.id = ?1";
  print_plan(database, "identifier lookup",
             "SELECT pr.id FROM phone_registrations pr WHERE (pr.imei = ?1 AND pr.imei IS NOT NULL AND pr.imei <> '') "
             "OR (pr.imei2 = ?1 AND pr.imei2 IS NOT NULL AND pr.imei2 <> '') OR (pr.serial_number = ?1 AND "
             "pr.serial_number IS NOT NULL AND pr.serial_number <> '')");
  print_plan(database, "partial-IMEI search",
             "SELECT id FROM phone_registrations pr WHERE deleted_at IS NULL AND (imei LIKE ?1 OR imei2 LIKE ?1) "
             "ORDER BY id DESC LIMIT 10");
  print_plan(database, "holder by IMEI or second IMEI",
             "SELECT id FROM phone_registrations WHERE (imei = ?1 OR imei2 = ?1) AND id <> ?2 LIMIT 1");
  print_plan(database, "holder by serial",
             "SELECT id FROM phone_registrations WHERE serial_number = ?1 AND serial_number <> '' AND id <> ?2 LIMIT 1");
  print_plan(database, "record by id", by_id);
  return 0;
}
