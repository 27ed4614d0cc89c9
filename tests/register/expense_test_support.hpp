// The expense commands over a real store database, with a clock and a local
// time zone that each test sets, and rows seeded by plain SQL.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include <date/date.h>
#include <fmt/format.h>

#include "commands/commands_test_support.hpp"
#include "register/register_commands.hpp"

namespace pos::test {

class ExpenseTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    const char* zone = std::getenv("TZ");
    if (zone) saved_zone_ = zone;
    set_zone("UTC0");
    // The dispatcher keeps its own copy of the services: the clock reads a
    // member so that set_now still reaches it.
    services_.clock = [this] { return now_.load(); };
    commands::CommandTable table;
    register_shifts::register_expense_commands(table);
    start(std::move(table));
  }

  void TearDown() override {
    if (saved_zone_) ::setenv("TZ", saved_zone_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // A POSIX zone text ("UTC0", "EST+5", "NZST-13"), so no zone files are needed.
  static void set_zone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

  // Pins the commands' clock to `day` at `hour`:`minute` UTC.
  void set_now(date::year_month_day day, int hour = 12, int minute = 0) {
    const auto at = date::sys_days{day} + std::chrono::hours{hour} + std::chrono::minutes{minute};
    now_ = std::chrono::system_clock::time_point{at};
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value.value_or("<none>");
  }

  // The rows of a query, each row's columns joined by "|", rows by ";".
  std::string rows_text(const std::string& sql) {
    auto g = guard();
    std::string out;
    auto done = db::for_each_row(*g, sql, {}, [&](const db::Row& row) -> Result<void> {
      if (!out.empty()) out += ";";
      for (int i = 0; i < row.column_count(); ++i) {
        if (i) out += "|";
        auto v = TRY(row.get_value(i));
        out += std::visit(
            [](const auto& x) -> std::string {
              using T = std::decay_t<decltype(x)>;
              if constexpr (std::is_same_v<T, std::string>) return x;
              else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(x);
              else if constexpr (std::is_same_v<T, double>) return fmt::format("{}", x);
              else if constexpr (std::is_same_v<T, db::SqlNull>) return "NULL";
              else return "<blob>";
            },
            v);
      }
      return {};
    });
    EXPECT_TRUE(done) << sql << ": " << (done ? "" : done.error().message);
    return out;
  }

  // A body of add_expense; `extra` adds members (start it with a comma).
  static std::string add_body(const std::string& id, const std::string& amount, const std::string& extra = "") {
    return R"({"expenseId":")" + id + R"(","date":"2026-02-10","category":"Rent","description":"Shop",)" +
           R"("amount":)" + amount + R"(,"paymentMethod":"cash","recurring":false)" + extra + "}";
  }

  std::atomic<std::chrono::system_clock::time_point> now_{kPinnedNow};

 private:
  std::optional<std::string> saved_zone_;
};

}  // namespace pos::test
