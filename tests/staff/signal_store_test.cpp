// Stored signals, the catalogue's switches and the delivery preferences,
// through the command handler.
#include "staff/signal_store.hpp"

#include <gtest/gtest.h>

#include "staff/exception_test_support.hpp"

namespace pos::test {
namespace {

using SignalStoreTest = ExceptionTest;

TEST_F(SignalStoreTest, KeepsOneRowPerUserKindAndPeriodStart) {
  const auto ann = sign_in("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  ASSERT_TRUE(staff::db_upsert_behavior_signal(*db_, ann.id, "no_show", -1, 4, "2026-03-01", "2026-03-07",
                                               R"({"no_show_count":1})"));
  exec("UPDATE behavior_signals SET created_at = '2026-03-01 00:00:00'");
  const auto first_id = scalar_int("SELECT id FROM behavior_signals");
  ASSERT_TRUE(staff::db_upsert_behavior_signal(*db_, ann.id, "no_show", -1, 4, "2026-03-01", "2026-03-31",
                                               R"({"no_show_count":2})"));
  ASSERT_TRUE(staff::db_upsert_behavior_signal(*db_, ann.id, "top_seller", 1, 3, "2026-02-28", "2026-03-31", "{}"));
  ASSERT_TRUE(staff::db_upsert_behavior_signal(*db_, bob, "no_show", -1, 4, "2026-03-01", "2026-03-31", "{}"));
  EXPECT_EQ(text("SELECT id || '|' || period_end || '|' || details_json || '|' || created_at FROM behavior_signals "
                 "WHERE signal_type = 'no_show' AND user_id = " +
                 std::to_string(ann.id)),
            std::to_string(first_id) + R"(|2026-03-31|{"no_show_count":2}|2026-03-01 00:00:00)");

  // By period start only: a period that ends after the asked end still shows; one that started earlier not.
  const std::string own =
      R"({"userId":)" + std::to_string(ann.id) + R"(,"periodStart":"2026-03-01","periodEnd":"2026-03-01"})";
  EXPECT_EQ(
      call_text("get_behavior_signals", own),
      R"([{"created_at":"2026-03-01 00:00:00","details_json":"{\"no_show_count\":2}","enabled":true,"id":)" +
          std::to_string(first_id) +
          R"(,"period_end":"2026-03-31","period_start":"2026-03-01","polarity":-1,"signal_type":"no_show","user_id":)" +
          std::to_string(ann.id) + R"(,"weight":4}])");
  const std::string others =
      R"({"userId":)" + std::to_string(bob) + R"(,"periodStart":"2026-03-01","periodEnd":"2026-03-31"})";
  EXPECT_EQ(call_text("get_behavior_signals", others), "ERR: Permission denied: accounts.view_others");
  set_override(ann.id, "accounts.view_others", true);
  EXPECT_NE(call_text("get_behavior_signals", others).find(R"("signal_type":"no_show")"), std::string::npos);
}

TEST_F(SignalStoreTest, SwitchesTurnKindsOffOnlyWithExactlyOne) {
  sign_in("ann", "cashier");
  const auto catalog = call_text("list_behavior_signal_catalog");
  EXPECT_EQ(
      catalog,
      R"([{"disabled":false,"signal_type":"void_rate_high"},{"disabled":false,"signal_type":"refund_rate_high"},)"
      R"({"disabled":false,"signal_type":"large_discount_applied"},{"disabled":false,"signal_type":"late_streak_3"},)"
      R"({"disabled":false,"signal_type":"no_show"},{"disabled":false,"signal_type":"overtime_streak"},)"
      R"({"disabled":false,"signal_type":"attendance_perfect"},{"disabled":false,"signal_type":"target_met"},)"
      R"({"disabled":false,"signal_type":"top_seller"},{"disabled":false,"signal_type":"role_standout"},)"
      R"({"disabled":false,"signal_type":"improving"}])");
  exec(
      "INSERT INTO settings (key, value) VALUES ('behavior_signal_void_rate_high_disabled', 'true'), "
      "('behavior_signal_refund_rate_high_disabled', '01'), ('behavior_signal_no_show_disabled', ' 1'), "
      "('behavior_signal_top_seller_disabled', '1')");
  EXPECT_EQ(staff::load_disabled_signal_kinds(*db_), (std::set<std::string>{"top_seller"}));

  EXPECT_EQ(call_text("set_behavior_signal_enabled", R"({"signalType":"no_show","enabled":false})"),
            "ERR: Permission denied: accounts.permissions");
  sign_in("owner", "admin");
  EXPECT_EQ(call_text("set_behavior_signal_enabled", R"({"signalType":"No_Show","enabled":false})"),
            "ERR: Unknown signal_type 'No_Show'");
  EXPECT_EQ(call_text("set_behavior_signal_enabled", R"({"signalType":"no_show","enabled":false})"), "null");
  EXPECT_EQ(call_text("set_behavior_signal_enabled", R"({"signalType":"top_seller","enabled":true})"), "null");
  EXPECT_EQ(text("SELECT group_concat(value, ',') FROM (SELECT value FROM settings WHERE key IN "
                 "('behavior_signal_no_show_disabled', 'behavior_signal_top_seller_disabled') ORDER BY key)"),
            "1,0");
  EXPECT_EQ(staff::load_disabled_signal_kinds(*db_), (std::set<std::string>{"no_show"}));
  EXPECT_NE(call_text("list_behavior_signal_catalog").find(R"({"disabled":true,"signal_type":"no_show"})"),
            std::string::npos);
}

TEST_F(SignalStoreTest, DeliveryPreferencesDefaultUntilSetAndRefuseUnknownTypes) {
  sign_in("ann", "cashier");
  EXPECT_EQ(call_text("list_signal_delivery_prefs"), "[]");
  EXPECT_EQ(call_text("get_signal_delivery_pref", R"({"signalType":"void_rate_high"})"),
            R"({"in_app":true,"mobile":false})");
  EXPECT_EQ(call_text("get_signal_delivery_pref", R"({"signalType":"made_up"})"), R"({"in_app":true,"mobile":false})");
  EXPECT_EQ(call_text("set_signal_delivery_pref", R"({"signalType":"Void_Rate_High","inApp":true,"mobile":true})"),
            "ERR: Permission denied: accounts.permissions");

  sign_in("owner", "admin");
  EXPECT_EQ(call_text("set_signal_delivery_pref", R"({"signalType":"Void_Rate_High","inApp":true,"mobile":true})"),
            "ERR: Unknown signal_type 'Void_Rate_High'");
  EXPECT_EQ(call_text("set_signal_delivery_pref", R"({"signalType":"no_show","inApp":true,"mobile":false})"), "null");
  EXPECT_EQ(call_text("set_signal_delivery_pref", R"({"signalType":"no_show","inApp":false,"mobile":true})"), "null");
  EXPECT_EQ(call_text("set_signal_delivery_pref", R"({"signalType":"attendance_perfect","inApp":true,"mobile":false})"),
            "null");
  EXPECT_EQ(call_text("get_signal_delivery_pref", R"({"signalType":"no_show"})"), R"({"in_app":false,"mobile":true})");
  exec("UPDATE signal_delivery_prefs SET updated_at = '2026-03-01 10:00:00'");
  EXPECT_EQ(call_text("list_signal_delivery_prefs"),
            R"([{"in_app":true,"mobile":false,"signal_type":"attendance_perfect","updated_at":"2026-03-01 10:00:00"},)"
            R"({"in_app":false,"mobile":true,"signal_type":"no_show","updated_at":"2026-03-01 10:00:00"}])");
  EXPECT_NE(call_text("set_signal_delivery_pref", R"({"signalType":"no_show","inApp":1,"mobile":true})").find("ERR: "),
            std::string::npos);
}

}  // namespace
}  // namespace pos::test
