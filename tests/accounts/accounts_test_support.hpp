// A store database in a temp folder for the account tests, with a clock the
// test moves by hand.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "schema/init_schema.hpp"
#include "db/statement.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {

// 2026-03-01T10:00:00Z
inline const std::chrono::system_clock::time_point kAccountsEpoch =
    std::chrono::system_clock::time_point(std::chrono::seconds(1'772'359'200));

class AccountsDbTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }

  // Opens the file again, as a restart of the program does.
  void reopen() {
    db_.reset();
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
  }

  db::Database& database() { return *db_; }

  void exec(const std::string& sql) {
    auto g = db_->conn();
    ASSERT_TRUE(g);
    auto done = db::conn_execute_batch(**g, sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  std::int64_t scalar_int(const std::string& sql) {
    auto g = db_->conn();
    auto value = db::query_row(**g, sql, {}, db::read_int64);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value.value_or(-1);
  }

  std::string scalar_text(const std::string& sql) {
    auto g = db_->conn();
    auto value = db::query_row(**g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value.value_or("<none>");
  }

  std::chrono::system_clock::time_point now_ = kAccountsEpoch;
  TempDir dir_;
  std::unique_ptr<db::Database> db_;
};

}  // namespace pos::test
