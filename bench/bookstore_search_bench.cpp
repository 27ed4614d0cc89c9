// The bookshop's catalogue search over 200,000 books with profiles (made up
// from a fixed seed): `db_bookstore_search_catalog` for a hyphenated ISBN, a
// rare word, and two common words with a grade filter, each beside a plain
// FTS5 count plus "ORDER BY bm25 LIMIT 50" over `bookstore_catalog_fts` with
// the same match text, run on the same connection with the SQLite C API.
// Figures are the median of 200 runs after one warm-up, in milliseconds.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "rentals/bookstore_search.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

constexpr int kBooks = 200'000;
constexpr int kRuns = 200;

double median_ms(const std::function<void()>& run) {
  run();  // warm-up
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::ranges::sort(times);
  return times[kRuns / 2];
}

// An ISBN-13 with a valid check digit from twelve digits.
std::string isbn13_of(long long twelve) {
  std::string s = std::to_string(twelve);
  s = std::string(12 - s.size(), '0') + s;
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (s[i] - '0') * (i % 2 ? 3 : 1);
  return s + std::to_string((10 - sum % 10) % 10);
}

// `n` written with the letters a to w.
std::string letters_of(int n) {
  std::string out;
  do {
    out += static_cast<char>('a' + n % 23);
    n /= 23;
  } while (n > 0);
  return out;
}

void seed(db::Connection& c) {
  std::mt19937 random(20261218);
  const std::vector<std::string> common = {"histoire", "mathematiques", "francais", "sciences", "geographie",
                                           "physique", "lecture",       "cahier",   "exercices", "manuel"};
  std::vector<std::string> rare;
  // Letters only (no "x"): a digit or an "x" in a query word adds an ISBN term.
  for (int i = 0; i < 5000; ++i) rare.push_back("mot" + letters_of(i) + "rare");
  const std::vector<std::string> grades = {"1e", "2e", "3e", "4e", "5e", "6e", "CP", "CE1", "CE2", "CM1", "CM2"};
  auto tx = db::Transaction::immediate(c).value();
  auto product = db::conn_prepare(c, "INSERT INTO products (barcode, name, price, price_cents, stock_quantity) "
                                     "VALUES (?1, ?2, 5, 500, 3)").value();
  auto profile = db::conn_prepare(c, "INSERT INTO bookstore_catalog_profiles (product_barcode, isbn13, title_fr, author, "
                                     "subject, keywords, grade) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)").value();
  for (int i = 0; i < kBooks; ++i) {
    const std::string barcode = "BK" + std::to_string(i);
    const auto& a = common[random() % common.size()];
    const auto& b = common[random() % common.size()];
    const std::string title = a + " " + b + " " + rare[random() % rare.size()];
    (void)product.execute({barcode, "Livre " + a + " " + std::to_string(i)});
    (void)profile.execute({barcode, isbn13_of(978000000000LL + i), title, "Auteur " + std::to_string(i % 3000),
                           common[random() % common.size()], rare[random() % rare.size()],
                           grades[random() % grades.size()]});
  }
  (void)tx.commit();
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  const auto dir = std::filesystem::temp_directory_path() / ("bookstore_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto database = db::open_store_database(dir / "store.db").value();
  {
    auto guard = database.conn().value();
    const auto start = Clock::now();
    seed(*guard);
    std::printf("seeded %d books in %.1f s\n", kBooks,
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  struct Query {
    const char* label;
    rentals::CatalogSearch search;
    std::string match;  // the match text the operation builds
  };
  const std::string isbn = isbn13_of(978000000000LL + 123456);
  const std::string hyphenated = isbn.substr(0, 3) + "-" + isbn.substr(3, 1) + "-" + isbn.substr(4, 4) + "-" +
                                 isbn.substr(8, 4) + "-" + isbn.substr(12);
  const auto search_of = [](std::string text, std::optional<std::string> grade) {
    rentals::CatalogSearch search;
    search.query = std::move(text);
    search.grade = std::move(grade);
    search.offset = 0;
    search.limit = 50;
    return search;
  };
  std::vector<Query> queries = {
      {"hyphenated ISBN", search_of(hyphenated, std::nullopt), "\"" + isbn + "\"*"},
      {"rare word", search_of("mot" + letters_of(4242) + "rare", std::nullopt), "\"mot" + letters_of(4242) + "rare\"*"},
      {"two common words + grade", search_of("histoire sciences", "5e"), "\"histoire\"* AND \"sciences\"*"},
  };
  std::printf("%-26s %10s %10s %7s %8s\n", "query", "search ms", "plain ms", "ratio", "total");
  for (auto& q : queries) {
    std::int64_t total = 0;
    const double op = median_ms([&] {
      auto page = rentals::db_bookstore_search_catalog(database, q.search);
      if (!page) {
        std::fprintf(stderr, "search failed: %s\n", page.error().message.c_str());
        std::exit(1);
      }
      total = page->total;
    });
    auto guard = database.conn().value();
    sqlite3* raw = guard->handle();
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM bookstore_catalog_fts WHERE bookstore_catalog_fts MATCH ?1", -1,
                       &count, nullptr);
    sqlite3_prepare_v2(raw,
                       "SELECT product_barcode FROM bookstore_catalog_fts WHERE bookstore_catalog_fts MATCH ?1 "
                       "ORDER BY bm25(bookstore_catalog_fts) LIMIT 50",
                       -1, &page, nullptr);
    const double plain = median_ms([&] {
      for (auto* s : {count, page}) {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, q.match.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
      }
    });
    sqlite3_finalize(count);
    sqlite3_finalize(page);
    std::printf("%-26s %10.3f %10.3f %7.2f %8lld\n", q.label, op, plain, op / plain, static_cast<long long>(total));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
