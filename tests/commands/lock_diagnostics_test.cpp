#include <source_location>

#include <gtest/gtest.h>

#include "commands/lock_diagnostics.hpp"
#include "db/db_test_support.hpp"
#include "json/writer.hpp"

namespace pos::commands {
namespace {

TEST(LockDiagnostics, ReportsNothingBeforeTheFirstRecordedAcquisition) {
  LockDiagnostics diagnostics(false);
  diagnostics.note_lock_acquired(std::source_location::current());  // off: not counted
  const auto report = diagnostics.report();
  EXPECT_EQ(json::json_value_to_text(report),
            R"({"enabled":false,"history":[],"last_acquire":null,"last_acquire_age_ms":null,)"
            R"("potential_deadlocks":0,"slow_acquires":0,"total_acquires":0,"uptime_secs":0})");
}

TEST(LockDiagnostics, CountsAcquisitionsAndKeepsTheFiftyNewest) {
  LockDiagnostics diagnostics(true);
  for (int i = 0; i < 51; ++i) diagnostics.note_lock_acquired(std::source_location::current());
  diagnostics.set_enabled(false);
  diagnostics.note_lock_acquired(std::source_location::current());
  diagnostics.set_enabled(true);
  const auto report = diagnostics.report();
  EXPECT_EQ(report.get("total_acquires")->get_u64(), 51u);
  EXPECT_EQ(report.get("history")->as_array().size(), 50u);
  const auto& last = *report.get("last_acquire");
  EXPECT_NE(last.get("location")->get_string()->find("lock_diagnostics_test.cpp:"), std::string::npos);
  EXPECT_EQ(last.get("acquired_at")->get_string()->size(), 23u);  // "YYYY-MM-DD HH:MM:SS.mmm"
  EXPECT_TRUE(report.get("last_acquire_age_ms")->is_integer());
}

TEST(LockDiagnostics, SlowWaitsAreLoggedNamingTheHolder) {
  LockDiagnostics diagnostics(true);
  test::LogCapture log;
  diagnostics.report_slow_lock(3000, std::source_location::current());
  diagnostics.note_lock_acquired(std::source_location::current());
  diagnostics.report_slow_lock(30000, std::source_location::current());
  const auto report = diagnostics.report();
  EXPECT_EQ(report.get("slow_acquires")->get_u64(), 2u);
  EXPECT_EQ(report.get("potential_deadlocks")->get_u64(), 1u);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("warning|[watchdog] SLOW LOCK: db.conn() at ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("waited 3000ms \u2014 no prior holder recorded")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("error|[watchdog] POTENTIAL DEADLOCK: db.conn() at ")) << lines[1];
  EXPECT_NE(lines[1].find("waited 30000ms \u2014 current holder: "), std::string::npos) << lines[1];
}

TEST(LockDiagnostics, SwitchValueFromTheEnvironment) {
  for (const char* on : {"1", "true", "TRUE", "True"}) EXPECT_TRUE(diagnostics_switch_value(on)) << on;
  for (const char* off : {"", "0", "yes", " true", "true ", "2", "truee"}) EXPECT_FALSE(diagnostics_switch_value(off)) << off;
  EXPECT_FALSE(diagnostics_switch_value(nullptr));
}

}  // namespace
}  // namespace pos::commands
