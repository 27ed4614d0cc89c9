// The five threshold settings: what a load makes of stored texts and what a
// save accepts, through the command handler.
#include <gtest/gtest.h>

#include "staff/exception_test_support.hpp"

namespace pos::test {
namespace {

class ExceptionThresholdsTest : public ExceptionTest {
 protected:
  void store(const std::string& key, const std::string& value) {
    auto g = guard();
    ASSERT_TRUE(db::conn_execute(*g, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value}));
  }
  void clear() { exec("DELETE FROM settings WHERE key LIKE 'exception_%'"); }
};

constexpr const char* kDefaults =
    R"({"auto_close_hours":16.0,"early_leave_minutes":5,"late_detection_mode":"real_time","late_minutes":5,"overtime_hours":0.5})";

TEST_F(ExceptionThresholdsTest, LoadingKeepsEachValidSettingAndDefaultsTheRest) {
  sign_in("ann", "cashier");
  EXPECT_EQ(call_text("get_exception_thresholds"), kDefaults);

  struct Case {
    std::string key, value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"exception_late_minutes", "+7", R"("late_minutes":7)"},
      {"exception_late_minutes", "-0", R"("late_minutes":0)"},
      {"exception_late_minutes", " 7", R"("late_minutes":5)"},
      {"exception_late_minutes", "7.0", R"("late_minutes":5)"},
      {"exception_late_minutes", "", R"("late_minutes":5)"},
      {"exception_overtime_hours", ".25", R"("overtime_hours":0.25)"},
      {"exception_overtime_hours", "1e1", R"("overtime_hours":10.0)"},
      {"exception_overtime_hours", "abc", R"("overtime_hours":0.5)"},
      {"exception_late_detection_mode", "On_Completion", R"("late_detection_mode":"real_time")"},
      {"exception_late_detection_mode", "on_completion", R"("late_detection_mode":"on_completion")"},
  };
  for (const auto& c : cases) {
    clear();
    store(c.key, c.value);
    EXPECT_NE(call_text("get_exception_thresholds").find(c.expected), std::string::npos) << c.key << "=" << c.value;
  }

  // An out-of-range value defaults alone; the valid ones are kept.
  clear();
  store("exception_late_minutes", "9");
  store("exception_auto_close_hours", "0.5");
  store("exception_overtime_hours", "inf");
  EXPECT_EQ(
      call_text("get_exception_thresholds"),
      R"({"auto_close_hours":16.0,"early_leave_minutes":5,"late_detection_mode":"real_time","late_minutes":9,"overtime_hours":0.5})");
  sign_in("owner", "admin");
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_early_leave_minutes","value":"9"})"), R"("9")");
  EXPECT_NE(call_text("get_exception_thresholds").find(R"("early_leave_minutes":9)"), std::string::npos);
}

TEST_F(ExceptionThresholdsTest, SavingChecksTheValueAgainstTheWholeSet) {
  sign_in("owner", "admin");
  struct Case {
    std::string key, value, answer;
  };
  const std::vector<Case> cases = {
      {"exception_late_minutes", "241", "ERR: late_minutes=241 out of range [0, 240]"},
      {"exception_late_minutes", "", "ERR: late_minutes must be an integer: cannot parse integer from empty string"},
      {"exception_late_minutes", "5.5", "ERR: late_minutes must be an integer: invalid digit found in string"},
      {"exception_late_minutes", "-", "ERR: late_minutes must be an integer: invalid digit found in string"},
      {"exception_early_leave_minutes", "99999999999999999999",
       "ERR: early_leave_minutes must be an integer: number too large to fit in target type"},
      {"exception_early_leave_minutes", "-99999999999999999999",
       "ERR: early_leave_minutes must be an integer: number too small to fit in target type"},
      {"exception_overtime_hours", "24.5", "ERR: overtime_hours=24.5 out of range [0.0, 24.0]"},
      {"exception_overtime_hours", "nan", "ERR: overtime_hours=NaN out of range [0.0, 24.0]"},
      {"exception_overtime_hours", "", "ERR: overtime_hours must be a decimal: cannot parse float from empty string"},
      {"exception_overtime_hours", "1.2.3", "ERR: overtime_hours must be a decimal: invalid float literal"},
      {"exception_auto_close_hours", "0.99", "ERR: auto_close_hours=0.99 out of range [1.0, 72.0]"},
      {"exception_auto_close_hours", "100", "ERR: auto_close_hours=100 out of range [1.0, 72.0]"},
      {"exception_auto_close_hours", "-inf", "ERR: auto_close_hours=-inf out of range [1.0, 72.0]"},
      {"exception_late_detection_mode", "immediate",
       "ERR: late_detection_mode must be 'real_time' or 'on_completion', got 'immediate'"},
      {"late_minutes", "5",
       "ERR: Unknown exception threshold key: late_minutes (allowed: [\"exception_late_minutes\", "
       "\"exception_early_leave_minutes\", \"exception_overtime_hours\", \"exception_auto_close_hours\", "
       "\"exception_late_detection_mode\"])"},
  };
  for (const auto& c : cases) {
    const std::string body = json::json_value_to_text(
        json::Value(json::Object::from_unsorted({{"key", json::Value(c.key)}, {"value", json::Value(c.value)}})));
    EXPECT_EQ(call_text("save_exception_threshold", body), c.answer) << c.key << "=" << c.value;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key LIKE 'exception_%'"), 0);

  // Accepted values are stored exactly as sent.
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_late_minutes","value":"240"})"), R"("240")");
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_overtime_hours","value":"0"})"), R"("0")");
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_auto_close_hours","value":"1e1"})"), R"("1e1")");
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_late_detection_mode","value":"on_completion"})"),
            R"("on_completion")");
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'exception_auto_close_hours'"), "1e1");
  EXPECT_EQ(
      call_text("get_exception_thresholds"),
      R"({"auto_close_hours":10.0,"early_leave_minutes":5,"late_detection_mode":"on_completion","late_minutes":240,"overtime_hours":0.0})");
}

TEST_F(ExceptionThresholdsTest, GuardsAndArgumentTypes) {
  EXPECT_EQ(call_text("get_exception_thresholds"), "ERR: Authentication required");
  sign_in("cashier", "cashier");
  EXPECT_EQ(call_text("save_exception_threshold", R"({"key":"exception_late_minutes","value":"7"})"),
            "ERR: Permission denied: settings.features");
  EXPECT_EQ(denied_rows(), 1);
  sign_in("owner", "admin");
  EXPECT_NE(call_text("save_exception_threshold", R"({"key":"exception_late_minutes","value":7})").find("ERR: "),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key LIKE 'exception_%'"), 0);
}

}  // namespace
}  // namespace pos::test
