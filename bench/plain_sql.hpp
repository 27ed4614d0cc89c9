// What the timing programs share to set an operation beside plain SQL: a
// statement prepared on the raw SQLite handle, the statements an operation
// runs (caught with SQLite's statement trace, values written in), those
// statements run again by hand, and the medians and report line of the two.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

#include "base/result.hpp"
#include "db/database.hpp"
#include "schema/init_schema.hpp"

namespace pos::bench {

inline constexpr int kRuns = 5;

[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> result, const char* what) {
  if (!result) die(std::string(what) + ": " + result.error().message);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

inline double millis_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Medians of `operation` and `plain` after one warm-up of each, runs
// interleaved so that both see the same cache state.
inline std::pair<double, double> medians(const std::function<void()>& operation, const std::function<void()>& plain,
                                         int runs = kRuns) {
  operation();
  plain();
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(millis_of(operation));
    b.push_back(millis_of(plain));
  }
  std::ranges::sort(a);
  std::ranges::sort(b);
  return {a[static_cast<std::size_t>(runs / 2)], b[static_cast<std::size_t>(runs / 2)]};
}

inline void report(const std::string& what, std::pair<double, double> ms, const std::string& detail) {
  std::printf("%-44s operation %9.3f ms   plain SQL %9.3f ms   ratio %.3f   (%s)\n", what.c_str(), ms.first,
              ms.second, ms.first / ms.second, detail.c_str());
}

inline std::optional<std::string> text_or_none(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// One statement prepared once on the raw handle; binds positional values.
class RawStatement {
 public:
  RawStatement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  }
  ~RawStatement() { sqlite3_finalize(statement_); }
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;

  sqlite3_stmt* run(const std::vector<std::variant<std::int64_t, std::string>>& values) {
    sqlite3_reset(statement_);
    int index = 1;
    for (const auto& value : values) {
      if (const auto* number = std::get_if<std::int64_t>(&value)) sqlite3_bind_int64(statement_, index++, *number);
      else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(statement_, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    return statement_;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The statements an operation runs, with their values written in, caught
// with SQLite's statement trace while it runs once.
inline std::vector<std::string> statements_of(db::Database& database, const std::function<void()>& operation) {
  std::vector<std::string> caught;
  {
    auto guard = must(database.conn(), "lock");
    sqlite3_trace_v2(
        guard->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
          if (char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(text);
            sqlite3_free(text);
          }
          return 0;
        },
        &caught);
  }
  operation();
  auto guard = must(database.conn(), "lock");
  sqlite3_trace_v2(guard->handle(), 0, nullptr, nullptr);
  return caught;
}

// Each caught statement prepared once on the connection's raw handle.
inline std::vector<std::unique_ptr<RawStatement>> prepare_all(db::Database& database,
                                                              const std::vector<std::string>& statements) {
  std::vector<std::unique_ptr<RawStatement>> prepared;
  auto guard = must(database.conn(), "lock");
  for (const auto& text : statements) prepared.push_back(std::make_unique<RawStatement>(guard->handle(), text));
  return prepared;
}

// How SQLite runs `sql`: the detail column of its query plan, row by row
// (none for a statement without a plan, such as BEGIN).
inline std::vector<std::string> plan_of(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  std::vector<std::string> rows;
  while (s != nullptr && sqlite3_step(s) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
  sqlite3_finalize(s);
  return rows;
}

// Steps every row of the statements and copies each column out, as a
// hand-written reader would.
inline std::size_t run_plain(const std::vector<std::unique_ptr<RawStatement>>& statements) {
  std::size_t cells = 0;
  for (const auto& statement : statements) {
    auto* s = statement->run({});
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
          case SQLITE_INTEGER: cells += sqlite3_column_int64(s, i) != 0; break;
          case SQLITE_FLOAT: cells += sqlite3_column_double(s, i) != 0; break;
          case SQLITE_TEXT: cells += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))).size() > 0; break;
          default: break;
        }
      }
    }
  }
  return cells;
}

// A store database in a temp folder of its own (named after the benchmark
// and the process), made fresh and removed when the run ends.
class TempStore {
 public:
  explicit TempStore(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~TempStore() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  db::Database open() const { return must(db::open_store_database(folder_ / "store.db"), "open"); }

 private:
  std::filesystem::path folder_;
};

}  // namespace pos::bench
