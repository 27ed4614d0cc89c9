// A store database with every register command registered, a pinned clock
// (2026-03-01 10:00:00.250 UTC) and the local zone pinned to UTC+01:00, so
// local stamps read 11:00:00.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "commands/commands_test_support.hpp"
#include "history/remote_approvals.hpp"
#include "register/register_commands.hpp"

namespace pos::test {

class RegisterTest : public CommandsTest {
 protected:
  void SetUp() override {
    setenv("TZ", "LCL-1", 1);
    tzset();
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_shifts::register_register_commands(table);
    start(std::move(table));
  }

  // The answer of a call that must succeed.
  json::Value ok(const std::string& name, const std::string& body = "{}") {
    const auto answer = call(name, body);
    EXPECT_TRUE(answer.result && *answer.result) << name << " " << body << ": " << text_of(answer);
    return (answer.result && *answer.result) ? **answer.result : json::Value();
  }

  // `text` rewritten as the writer writes a value tree (keys in byte order),
  // to compare an answer with a record written in its declared order.
  static std::string canon(const std::string& text) {
    auto parsed = json::parse_json_value_text(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? json::json_value_to_text(*parsed) : text;
  }

  // The failure text of a call ("<ok: ...>" when it succeeded).
  std::string failure(const std::string& name, const std::string& body = "{}") { return text_of(call(name, body)); }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto v = TRY(row.get_value(0));
      if (std::holds_alternative<db::SqlNull>(v)) return std::string("NULL");
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
      if (auto* d = std::get_if<double>(&v)) return json::json_value_to_text(json::Value(*d));
      return std::string("?");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("");
  }

  // Opens shift `shift_id` at `opened_at` through the command.
  std::int64_t open_shift(const std::string& shift_id, double opening = 100.0,
                          const std::string& opened_at = "2026-03-01 09:00:00") {
    const auto balance = json::json_value_to_text(json::Value(opening));
    const auto id = ok("create_register_shift", R"({"shiftId":")" + shift_id + R"(","openedAt":")" + opened_at +
                                                    R"(","openingBalance":)" + balance +
                                                    R"(,"openedBy":"someone else"})");
    return id.get_i64().value_or(-1);
  }

  // An approved request of `user_id` for `type` over `amount_cents` and `context`.
  void seed_approval(const std::string& id, std::int64_t user_id, const std::string& type, std::int64_t amount_cents,
                     const std::string& context) {
    const auto hash = history::approval_payload_hash(type, amount_cents, amount_cents, context);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id + "', '" +
         type + "', " + std::to_string(user_id) + ", 'x', " + std::to_string(amount_cents) + ", " +
         std::to_string(amount_cents) + ", '" + context + "', '" + hash +
         "', 'approved', '2026-03-01T09:00:00+00:00', '2026-03-01T11:00:00+00:00', '2026-03-01T09:00:00+00:00')");
  }
};

}  // namespace pos::test
