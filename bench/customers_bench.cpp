// The customer search on a shop with 100,000 customers, through the
// operation behind `search_customers`, beside the same statement run by hand
// on the same connection with the SQLite C API (prepared once, every column
// copied out of each row). Each figure is the median of 5 runs after one
// warm-up; the ratio is operation / plain SQL.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "customers/customer_row.hpp"
#include "customers/customer_store.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr std::int64_t kCustomers = 100'000;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error().message);
  return std::move(*result);
}

double millis_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Medians of `operation` and `plain`, runs interleaved so both see the same
// cache state.
std::pair<double, double> medians(const std::function<void()>& operation, const std::function<void()>& plain) {
  operation();
  plain();
  std::vector<double> a, b;
  for (int i = 0; i < kRuns; ++i) {
    a.push_back(millis_of(operation));
    b.push_back(millis_of(plain));
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  return {a[kRuns / 2], b[kRuns / 2]};
}

void report(const std::string& what, std::pair<double, double> ms, const std::string& detail) {
  std::printf("%-44s operation %9.3f ms   plain SQL %9.3f ms   ratio %.3f   (%s)\n", what.c_str(), ms.first,
              ms.second, ms.first / ms.second, detail.c_str());
}

// 100,000 customers: names "Customer <n>" with every tenth one "Amina <n>",
// phones "06<n, 8 digits>", a second number in the phone list of every fifth,
// e-mails, a loyalty card on every other one, and one in fifty deleted.
void seed_customers(db::Connection& c) {
  const auto sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kCustomers) +
      ") INSERT INTO customers (customer_id, name, phone, email, address, notes, tags, total_spent, "
      "total_spent_cents, total_orders, loyalty_barcode, phones_json, deleted_at) "
      "SELECT 'C-' || i, CASE WHEN i % 10 = 0 THEN 'Amina ' ELSE 'Customer ' END || i, printf('06%08d', i), "
      "'customer' || i || '@mail.ma', 'Rue ' || (i % 300), '', '[\"regular\"]', (i % 977) / 4.0, (i % 977) * 25, "
      "i % 13, CASE WHEN i % 2 = 0 THEN 'LC-' || i ELSE NULL END, "
      "CASE WHEN i % 5 = 0 THEN printf('[\"07%08d\"]', i) ELSE '[]' END, "
      "CASE WHEN i % 50 = 0 THEN '2025-01-01 00:00:00' ELSE NULL END FROM n";
  const auto done = db::conn_execute_batch(c, "BEGIN IMMEDIATE; " + sql + "; COMMIT;");
  if (!done) die("seed: " + done.error().message);
}

// The columns of one customer as plain values.
struct PlainCustomer {
  std::int64_t id, loyalty_points, spent_cents, total_orders, version;
  std::string customer_id, name, phone, email, address, notes, tags, created_at, updated_at, tier, signal, note,
      phones_json;
  std::optional<std::string> preferred_size, preferred_fit, loyalty_barcode;
};

std::optional<std::string> text_or_none(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}
std::string text(sqlite3_stmt* s, int i) { return text_or_none(s, i).value_or(""); }

std::vector<PlainCustomer> plain_search(sqlite3_stmt* s, const std::string& pattern) {
  sqlite3_reset(s);
  sqlite3_bind_text(s, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
  std::vector<PlainCustomer> out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    out.push_back(PlainCustomer{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 7), sqlite3_column_int64(s, 8),
                                sqlite3_column_int64(s, 9), sqlite3_column_int64(s, 13), text(s, 1), text(s, 2),
                                text(s, 3), text(s, 4), text(s, 5), text(s, 6), text(s, 10), text(s, 11), text(s, 12),
                                text(s, 16), text(s, 18), text(s, 19), text(s, 20), text_or_none(s, 14),
                                text_or_none(s, 15), text_or_none(s, 17)});
  }
  return out;
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const auto folder = std::filesystem::temp_directory_path() / ("pos-customers-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  db::Database database(must(db::open_store_database(folder / "store.db"), "open"));

  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    seed_customers(*guard);
  }
  std::printf("seeded %lld customers in %.1f s\n", static_cast<long long>(kCustomers),
              std::chrono::duration<double>(Clock::now() - seeding).count());

  sqlite3_stmt* plain = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    const std::string sql =
        "SELECT " + std::string(customers::kCustomerColumns) +
        " FROM customers WHERE deleted_at IS NULL AND (name LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1 OR customer_id "
        "LIKE ?1 OR loyalty_barcode LIKE ?1 OR phones_json LIKE ?1) ORDER BY name";
    if (sqlite3_prepare_v2(guard->handle(), sql.c_str(), -1, &plain, nullptr) != SQLITE_OK)
      die(sqlite3_errmsg(guard->handle()));
  }

  struct Case {
    const char* name;
    std::string query;
  };
  const std::vector<Case> cases = {
      {"search: empty query (every live customer)", ""},
      {"search: a first name (one in ten)", "amina"},
      {"search: digits of a phone", "0600012"},
      {"search: a number only in the phone list", "0700099"},
      {"search: one loyalty card", "LC-77778"},
  };
  for (const auto& c : cases) {
    std::vector<customers::Customer> answered;
    std::vector<PlainCustomer> rows;
    const auto ms = medians([&] { answered = must(customers::db_search_customers(database, c.query), "search"); },
                            [&] {
                              auto guard = must(database.conn(), "lock");
                              rows = plain_search(plain, "%" + c.query + "%");
                            });
    if (answered.size() != rows.size() || (!rows.empty() && answered.front().id != rows.front().id))
      die(std::string("different rows for ") + c.name);
    report(c.name, ms, std::to_string(answered.size()) + " customers");
  }
  sqlite3_finalize(plain);

  // ---- To be added here ------------------------------------------------------
  // The loyalty transaction page of one customer, and a sale recorded with a
  // customer (its customer effects included), each beside its plain SQL, once
  // those operations are in place.

  std::filesystem::remove_all(folder);
  return 0;
}
