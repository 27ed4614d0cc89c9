// A store database in a temp folder, a session, a pinned clock and a
// dispatcher over a table of test handlers registered under real names.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "schema/init_schema.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "support/temp_dir.hpp"

namespace pos::test {

// 2026-03-01T10:00:00.250Z
inline const std::chrono::system_clock::time_point kPinnedNow =
    std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'359'200'250));

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_store_database(dir_.path() / "store.db");
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = std::make_unique<db::Database>(std::move(*opened));
    services_.db = db_.get();
    services_.session = &session_;
    services_.clock = [] { return kPinnedNow; };
  }

  // Starts the dispatcher over `table`; the workers run until the fixture ends.
  void start(commands::CommandTable table, std::size_t workers = 4) {
    dispatcher_ = std::make_unique<commands::CommandDispatcher>(services_, std::move(table), workers);
  }

  struct Answer {
    bool taken = false;
    std::optional<Result<json::Value>> result;  // none when not answered
  };

  // Dispatches one call and waits (up to 10 s) for its answer.
  Answer call(std::string name, std::optional<std::string> body_text = std::string("{}")) {
    std::optional<json::Value> body;
    if (body_text) {
      auto parsed = json::parse_json_value_text(*body_text);
      EXPECT_TRUE(parsed) << *body_text;
      body = parsed.value_or(json::Value());
    }
    auto promise = std::make_shared<std::promise<Result<json::Value>>>();
    auto future = promise->get_future();
    Answer answer;
    answer.taken = dispatcher_->dispatch(
        {std::move(name), std::move(body), [promise](Result<std::string> r) { promise->set_value(r ? json::parse_json_value_text(*r) : Result<json::Value>(std::unexpected(r.error()))); }});
    if (answer.taken && future.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
      answer.result = future.get();
    return answer;
  }

  // The answer's JSON text exactly as the page receives it (record keys in
  // their declared order), or "ERR: <failure text>".
  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto parsed = json::parse_json_value_text(body);
    EXPECT_TRUE(parsed) << body;
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    if (!dispatcher_->dispatch({name, parsed.value_or(json::Value()),
                                [promise](Result<std::string> r) { promise->set_value(std::move(r)); }}))
      return "NOT TAKEN";
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "NO ANSWER";
    auto answer = future.get();
    return answer ? *answer : "ERR: " + answer.error().message;
  }

  // The error text of an answered call, or "<ok: json>" when it succeeded.
  static std::string text_of(const Answer& answer) {
    if (!answer.result) return "<no answer>";
    if (!*answer.result) return answer.result->error().message;
    return "<ok: " + json::json_value_to_text(**answer.result) + ">";
  }

  db::ConnGuard guard() { return std::move(db_->conn().value()); }

  void exec(const std::string& sql) {
    auto g = guard();
    auto done = db::conn_execute_batch(*g, sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  std::int64_t scalar_int(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_int64);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or(-1);
  }

  // Adds an account and answers its id.
  std::int64_t add_user(const std::string& name, const std::string& role, bool active = true) {
    auto g = guard();
    auto done = db::conn_execute(*g, "INSERT INTO users (name, role, active) VALUES (?1, ?2, ?3)", {name, role, active});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  void set_override(std::int64_t user_id, const std::string& key, bool effective) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT OR REPLACE INTO user_permission_overrides (user_id, permission, effective) VALUES (?1, ?2, ?3)",
        {user_id, key, effective});
    ASSERT_TRUE(done) << done.error().message;
  }

  commands::SessionUser sign_in(const std::string& name, const std::string& role, bool active = true) {
    commands::SessionUser user{add_user(name, role, active), name, role, active};
    session_.set(user);
    return user;
  }

  std::int64_t denied_rows() { return scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied'"); }

  TempDir dir_;
  std::unique_ptr<db::Database> db_;
  commands::SessionStore session_;
  commands::AppServices services_;
  std::unique_ptr<commands::CommandDispatcher> dispatcher_;
};

}  // namespace pos::test
