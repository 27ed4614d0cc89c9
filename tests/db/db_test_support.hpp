// Helpers of the database tests: a real database file in a temp
// folder, and a capture of the log lines of the database target.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include "base/log.hpp"
#include "db/database.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {

// The settings table as the base schema defines it; the runner and the
// settings store need nothing more.
inline constexpr const char* kSettingsTableSql =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// Runs SQL that the test needs to succeed.
inline void exec(db::Connection& connection, const std::string& sql) {
  auto done = db::conn_execute_batch(connection, sql);
  ASSERT_TRUE(done) << sql << ": " << done.error().message;
}

inline std::int64_t scalar_int(db::Connection& connection, const std::string& sql) {
  auto value = db::query_row(connection, sql, {}, db::read_int64);
  EXPECT_TRUE(value) << sql << ": " << value.error().message;
  return value.value_or(-1);
}

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
  }

  db::Database& database() { return *db_; }

  db::ConnGuard guard() {
    auto g = db_->conn();
    EXPECT_TRUE(g) << g.error().message;
    return std::move(*g);
  }

  // Runs SQL that the test needs to succeed.
  static void exec(db::Connection& connection, const std::string& sql) { test::exec(connection, sql); }
  static std::int64_t scalar_int(db::Connection& connection, const std::string& sql) {
    return test::scalar_int(connection, sql);
  }

  // The first column of the first row, read as text or as an integer.
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("<error>");
  }
  std::int64_t count(const std::string& sql) {
    auto g = guard();
    return scalar_int(*g, sql);
  }
  void set_setting(const std::string& key, const std::string& value) {
    auto g = guard();
    auto written = db::write_setting_on(*g, key, value);
    ASSERT_TRUE(written) << key << ": " << written.error().message;
  }

  TempDir dir_;
  std::unique_ptr<db::Database> db_;
};

// Sends every log line to memory for the life of the object.
class LogCapture {
 public:
  LogCapture()
      : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000)),
        previous_sinks_(spdlog::default_logger()->sinks()),
        previous_level_(spdlog::default_logger()->level()) {
    sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l|%v", spdlog::pattern_time_type::local, ""));
    log::set_sinks({sink_}, spdlog::level::info);
  }
  ~LogCapture() { log::set_sinks(previous_sinks_, previous_level_); }

  // Lines as "level|text".
  std::vector<std::string> lines() const { return sink_->last_formatted(); }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::vector<spdlog::sink_ptr> previous_sinks_;
  spdlog::level::level_enum previous_level_;
};

}  // namespace pos::test
