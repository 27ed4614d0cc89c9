// Per-user sales targets: set with an audit entry in the same transaction,
// read by the user or by a viewer of others.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "performance_test_support.hpp"

namespace pos::test {
namespace {

using ::testing::HasSubstr;

class TargetTest : public PerformanceTest {
 protected:
  std::string set(std::int64_t user, const std::string& granularity, const std::string& amount) {
    return call_text("set_user_target", R"({"userId":)" + std::to_string(user) + R"(,"granularity":")" +
                                            granularity + R"(","amount":)" + amount + "}");
  }
  std::string audit_of(std::int64_t user, const std::string& granularity) {
    auto g = guard();
    auto row = db::query_row(
        *g,
        "SELECT action || '|' || user || '|' || details || '|' || entity_type || '|' || entity_id || '|' || "
        "old_value || '|' || new_value || '|' || severity FROM audit_log WHERE entity_id = ?1 ORDER BY id DESC",
        {std::to_string(user) + ":" + granularity}, [](const db::Row& r) { return r.get_text(0); });
    return row ? *row : "none";
  }
};

TEST_F(TargetTest, SettingStoresOneRowPerGranularityAndAuditsTheReplacedAmount) {
  const auto boss = sign_in("boss", "admin");
  const auto emp = add_user("emp", "cashier");
  const std::string id = std::to_string(emp);
  EXPECT_EQ(set(emp, "monthly", "1500"), "null");
  EXPECT_EQ(audit_of(emp, "monthly"), "user.target_set|boss|Set monthly target for user " + id + " to 1500|user_target|" +
                                          id + R"(:monthly|{"amount":null}|{"amount":1500.0}|medium)");
  EXPECT_EQ(set(emp, "monthly", "1800.5"), "null");
  EXPECT_EQ(audit_of(emp, "monthly"), "user.target_set|boss|Set monthly target for user " + id +
                                          " to 1800.5|user_target|" + id +
                                          R"(:monthly|{"amount":1500.0}|{"amount":1800.5}|medium)");
  EXPECT_EQ(set(emp, "daily", "0"), "null");  // zero is a target like any other
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM user_targets WHERE user_id = " + id), 2);
  EXPECT_EQ(call_text("get_user_targets", R"({"userId":)" + id + "}"), R"({"daily":0.0,"monthly":1800.5})");
  (void)boss;

  // Refusals write nothing; the granularity is checked before the amount.
  const std::string bad = "ERR: granularity must be one of daily/weekly/monthly, got '";
  for (const char* g : {"Monthly", "month", "", "yearly"}) EXPECT_EQ(set(emp, g, "10"), bad + g + "'") << g;
  EXPECT_EQ(set(emp, "yearly", "-1"), bad + "yearly'");
  EXPECT_EQ(set(emp, "daily", "-0.01"), "ERR: amount must be non-negative");
  EXPECT_THAT(set(emp, "daily", R"("10")"), HasSubstr("invalid args `amount` for command `set_user_target`"));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM user_targets WHERE user_id = " + id + " AND amount = 0"), 1);

  // An unknown user fails the foreign key and leaves no audit entry behind.
  EXPECT_THAT(set(99999, "daily", "5"), HasSubstr("FOREIGN KEY"));
  EXPECT_EQ(audit_of(99999, "daily"), "none");

  // Targets go with their user.
  exec("DELETE FROM users WHERE id = " + id);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM user_targets WHERE user_id = " + id), 0);
}

TEST_F(TargetTest, OwnTargetsNeedNoPermissionOthersDo) {
  const auto colleague = add_user("colleague", "cashier");
  target(colleague, "weekly", 700);
  const auto me = sign_in("me", "cashier");
  EXPECT_EQ(call_text("get_user_targets", R"({"userId":)" + std::to_string(me.id) + "}"), "{}");
  target(me.id, "daily", 150);
  EXPECT_EQ(call_text("get_user_targets", R"({"userId":)" + std::to_string(me.id) + "}"), R"({"daily":150.0})");
  EXPECT_EQ(call_text("get_user_targets", R"({"userId":)" + std::to_string(colleague) + "}"),
            "ERR: Permission denied: accounts.view_others");
  EXPECT_EQ(set(me.id, "daily", "200"), "ERR: Permission denied: accounts.set_target");
  EXPECT_EQ(denied_rows(), 2);
  grant(me.id, "accounts.view_others");
  EXPECT_EQ(call_text("get_user_targets", R"({"userId":)" + std::to_string(colleague) + "}"), R"({"weekly":700.0})");
}

}  // namespace
}  // namespace pos::test
