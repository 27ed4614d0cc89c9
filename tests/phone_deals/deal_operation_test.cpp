// The idempotent frame on a real database: replays, conflicting keys, what a
// successful operation leaves (one operation row, one audit row) and what a
// failed one leaves (nothing, the key free again).
#include <gtest/gtest.h>

#include "phone/deals/phone_deal_operation.hpp"
#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

class DealOperationFrame : public DealCoreTest {
 protected:
  // An operation that counts its runs and answers a deal-shaped result.
  Result<json::Value> run(std::string_view command, std::string_view key, json::Value request,
                          bool fail = false) {
    phone::DealCommand cmd{command, key, std::move(request), std::string("deal_x"), 7, "  Amina  "};
    return phone::run_idempotent_deal_command(*db_, services_.clock, cmd, [&](phone::DealWork& work) -> Result<json::Value> {
      ++runs;
      EXPECT_EQ(work.actor.id, "7");
      EXPECT_EQ(work.actor.name, "Amina");
      if (fail) return std::unexpected(db::invalid_parameter_error("boom"));
      return json::Value::object({{"id", "deal_x"}, {"status", "open"}, {"version", runs}});
    });
  }
  int runs = 0;
};

TEST_F(DealOperationFrame, ReplaysTheSameRequestAndRefusesAnyOtherUseOfTheKey) {
  auto request = parse(R"({"deal_id":"deal_x","expected_version":1,"note":"first"})");
  auto first = run("phone_deal.cancel", " k1 ", request);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(runs, 1);

  // Members in another order and the key without its blanks: the same call.
  auto again = run("phone_deal.cancel", "k1", parse(R"({"note":"first","expected_version":1,"deal_id":"deal_x"})"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_operations"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action='phone_deal.cancel'"), 1);
  EXPECT_EQ(text("SELECT idempotency_key FROM phone_deal_operations"), "k1");

  struct Case {
    const char* command;
    const char* request;
  };
  const Case conflicts[] = {
      {"phone_deal.archive", R"({"deal_id":"deal_x","expected_version":1,"note":"first"})"},
      {"phone_deal.cancel", R"({"deal_id":"deal_x","expected_version":2,"note":"first"})"},
      // The note is redacted in the audit row but still part of the request.
      {"phone_deal.cancel", R"({"deal_id":"deal_x","expected_version":1,"note":"second"})"},
  };
  for (const auto& c : conflicts) {
    auto refused = run(c.command, "k1", parse(c.request));
    ASSERT_FALSE(refused) << c.command << " " << c.request;
    EXPECT_EQ(refused.error().message,
              "Invalid parameter name: idempotency key was already used by phone_deal.cancel with a different request");
  }
  EXPECT_EQ(runs, 1);

  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='phone_deal.cancel'"),
            R"({"deal_id":"deal_x","expected_version":1,"note":"[redacted]"})");
  EXPECT_EQ(text("SELECT new_value FROM audit_log WHERE action='phone_deal.cancel'"),
            R"({"deal_id":"deal_x","status":"open","version":1})");
  EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE action='phone_deal.cancel'"), "deal_x");
  EXPECT_EQ(text("SELECT created_by_id || '/' || created_by_name FROM phone_deal_operations"), "7/Amina");
}

TEST_F(DealOperationFrame, AFailedOperationLeavesNothingAndFreesTheKey) {
  auto request = parse(R"({"deal_id":"deal_x","expected_version":1})");
  auto failed = run("phone_deal.archive", "k2", request, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Invalid parameter name: boom");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deal_operations"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'phone_deal.%'"), 0);

  auto retried = run("phone_deal.archive", "k2", request);
  ASSERT_TRUE(retried) << retried.error().message;
  EXPECT_EQ(runs, 2);

  // The frame's own refusals come before anything is read.
  phone::DealCommand blank_key{"phone_deal.archive", " \t ", request, std::nullopt, 7, "Amina"};
  phone::DealCommand no_actor{"phone_deal.archive", "k3", request, std::nullopt, 0, "Amina"};
  phone::DealCommand blank_name{"phone_deal.archive", "k3", request, std::nullopt, 7, "  "};
  auto never = [](phone::DealWork&) -> Result<json::Value> { return json::Value(); };
  EXPECT_EQ(phone::run_idempotent_deal_command(*db_, {}, blank_key, never).error().message,
            "Invalid parameter name: idempotency_key is required");
  for (const auto* cmd : {&no_actor, &blank_name})
    EXPECT_EQ(phone::run_idempotent_deal_command(*db_, {}, *cmd, never).error().message,
              "Invalid parameter name: a trusted actor user id and name are required");
}

TEST_F(DealOperationFrame, ACorruptStoredResultIsReportedNotReplayed) {
  auto request = parse(R"({"deal_id":"deal_x","expected_version":1})");
  ASSERT_TRUE(run("phone_deal.archive", "k4", request));
  exec("UPDATE phone_deal_operations SET result_json='{oops'");
  auto replay = run("phone_deal.archive", "k4", request);
  ASSERT_FALSE(replay);
  EXPECT_TRUE(replay.error().message.starts_with(
      "Invalid parameter name: stored idempotency result is corrupt: "))
      << replay.error().message;
}

}  // namespace
}  // namespace pos::test
