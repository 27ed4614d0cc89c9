// The four staff tasks on a pinned clock whose waits return at once: their
// schedules, the outbox purge every 60th tick and the owner-visibility turns.
#include <gtest/gtest.h>

#include "alert_test_support.hpp"
#include "staff/mobile_outbox_store.hpp"
#include "staff/staff_tasks.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// Time moves only when a task waits; the source stops the task after
// `max_waits` waits.
struct FakeTaskClock {
  std::chrono::system_clock::time_point now = kPinnedNow;
  std::vector<std::chrono::system_clock::time_point> waits;
  std::stop_source source;
  std::size_t max_waits = 0;

  staff::TaskClock clock() {
    return staff::TaskClock{.now = [this] { return now; },
                            .sleep_until = [this](std::stop_token, std::chrono::system_clock::time_point at) {
                              waits.push_back(at);
                              if (waits.size() > max_waits) {
                                source.request_stop();
                                return false;
                              }
                              now = std::max(now, at);
                              return true;
                            }};
  }
};

class StaffTasksTest : public AlertCommandsTest {
 protected:
  void TearDown() override {
    staff::set_staff_task_hooks(staff::StaffTaskHooks{});
    AlertCommandsTest::TearDown();
  }
  staff::StaffTaskContext context() {
    return staff::StaffTaskContext{.db = db_.get(), .clock = fake_.clock(), .hand_over = handover_.fn()};
  }
  FakeTaskClock fake_;
  RecordingHandOver handover_;
};

TEST_F(StaffTasksTest, ScheduleTicksAtOnceThenCatchesUpWithoutSkipping) {
  fake_.max_waits = 4;
  std::vector<std::chrono::seconds> ticks;
  staff::run_on_schedule(fake_.source.get_token(), fake_.clock(), 5s, [&] {
    ticks.push_back(std::chrono::duration_cast<std::chrono::seconds>(fake_.now - kPinnedNow));
    if (ticks.size() == 2) fake_.now += 12s;  // a slow pass: the ticks due meanwhile follow at once
  });
  const std::vector<std::chrono::seconds> expected = {0s, 5s, 17s, 17s, 20s, 25s, 30s};
  EXPECT_EQ(ticks, expected);
}

TEST_F(StaffTasksTest, ExceptionSweepRunsAtOnceAndEveryMinute) {
  std::vector<std::string> actors;
  staff::StaffTaskHooks hooks;
  hooks.sweep_all_users = [&](db::Database&, std::string_view actor) -> Result<std::int64_t> {
    actors.emplace_back(actor);
    if (actors.size() == 2) return fail("busy");  // a failed pass is only logged
    return 1;
  };
  staff::set_staff_task_hooks(hooks);
  fake_.max_waits = 2;
  staff::exception_sweep_task(fake_.source.get_token(), context());
  EXPECT_EQ(actors, (std::vector<std::string>{"system", "system", "system"}));
  ASSERT_EQ(fake_.waits.size(), 3u);
  EXPECT_EQ(fake_.waits[0], kPinnedNow + 60s);
}

TEST_F(StaffTasksTest, MobileDeliveryPushesAndPurgesOnEverySixtiethTick) {
  ASSERT_TRUE(staff::enqueue_mobile_summary(*db_, "tg", "{}", "telegram"));
  ASSERT_TRUE(staff::enqueue_mobile_summary(*db_, "old", "{}", "pull"));
  exec("UPDATE mobile_outbox SET status = 'delivered', delivered_at = '2026-02-27T00:00:00+00:00' "
       "WHERE payload_id = 'old'");
  fake_.max_waits = 58;  // 59 ticks
  staff::mobile_delivery_task(fake_.source.get_token(), context());
  EXPECT_EQ(handover_.events.size(), 1u);
  EXPECT_EQ(text("SELECT status FROM mobile_outbox WHERE payload_id = 'tg'"), "delivered");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox WHERE payload_id = 'old'"), 1);

  FakeTaskClock again;
  again.max_waits = 59;  // 60 ticks: the 60th purges
  const staff::StaffTaskContext with_purge{.db = db_.get(), .clock = again.clock(), .hand_over = handover_.fn()};
  staff::mobile_delivery_task(again.source.get_token(), with_purge);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox WHERE payload_id = 'old'"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM mobile_outbox WHERE payload_id = 'tg'"), 1);  // finished 0 h ago
}

TEST_F(StaffTasksTest, OwnerVisibilityWaitsTheConfiguredMinutes) {
  struct Case {
    std::optional<std::string> stored;
    std::chrono::seconds wait;
  };
  const Case cases[] = {{std::nullopt, 3600s}, {"5", 300s}, {"+2", 120s}, {"0", 60s},
                        {"-5", 3600s},          {"1.5", 3600s}, {"", 3600s}, {"abc", 3600s}};
  for (const Case& c : cases) {
    exec("DELETE FROM settings WHERE key = 'mobile_owner_visibility_interval_minutes'");
    if (c.stored)
      exec("INSERT INTO settings (key, value) VALUES ('mobile_owner_visibility_interval_minutes', '" + *c.stored +
           "')");
    EXPECT_EQ(staff::owner_visibility_wait(*db_), c.wait) << c.stored.value_or("(none)");
  }
}

TEST_F(StaffTasksTest, OwnerVisibilityQueuesSummariesWhileOnAndAuditsTheSwitchOff) {
  std::vector<double> minimums;
  int built = 0;
  staff::StaffTaskHooks hooks;
  hooks.build_mobile_summary = [&](db::Database&, double min_amount, staff::TaskTime) -> Result<staff::MobileSummaryText> {
    minimums.push_back(min_amount);
    return staff::MobileSummaryText{"payload-" + std::to_string(++built), R"({"kpis":{}})"};
  };
  staff::set_staff_task_hooks(hooks);
  const auto ctx = context();
  bool was_on = false;
  staff::owner_visibility_turn(ctx, was_on);  // off from the start: no audit
  EXPECT_EQ(built, 0);
  exec("INSERT INTO settings (key, value) VALUES ('mobile_owner_visibility_enabled', 'true'), "
       "('mobile_min_amount', '12.5')");
  staff::owner_visibility_turn(ctx, was_on);
  exec("UPDATE settings SET value = '1' WHERE key = 'mobile_owner_visibility_enabled';"
       "INSERT INTO settings (key, value) VALUES ('mobile_owner_visibility_channel', 'telegram');"
       "UPDATE settings SET value = 'lots' WHERE key = 'mobile_min_amount'");
  staff::owner_visibility_turn(ctx, was_on);
  EXPECT_EQ(minimums, (std::vector<double>{12.5, 0.0}));
  EXPECT_EQ(text("SELECT group_concat(payload_id || ':' || channel, ',') FROM mobile_outbox"),
            "payload-1:pull,payload-2:telegram");

  exec("UPDATE settings SET value = 'yes' WHERE key = 'mobile_owner_visibility_enabled'");
  staff::owner_visibility_turn(ctx, was_on);
  staff::owner_visibility_turn(ctx, was_on);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'feature.disabled' AND user = 'system' "
                       "AND entity_type = 'feature' AND entity_id = 'mobile_owner_visibility' "
                       "AND old_value = 'enabled' AND new_value = 'disabled' AND severity = 'medium' "
                       "AND entry_id GLOB 'audit-mobsum-disabled-*-[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]"
                       "[0-9a-f][0-9a-f][0-9a-f]'"),
            1);
}

TEST_F(StaffTasksTest, TheFirstSummaryComesOneIntervalAfterTheStart) {
  int built = 0;
  staff::StaffTaskHooks hooks;
  hooks.build_mobile_summary = [&](db::Database&, double, staff::TaskTime) -> Result<staff::MobileSummaryText> {
    ++built;
    return fail("no data");  // logged; the generator goes on
  };
  staff::set_staff_task_hooks(hooks);
  exec("INSERT INTO settings (key, value) VALUES ('mobile_owner_visibility_enabled', '1'), "
       "('mobile_owner_visibility_interval_minutes', '2')");
  fake_.max_waits = 2;
  staff::owner_visibility_generator(fake_.source.get_token(), context());
  EXPECT_EQ(built, 2);
  ASSERT_EQ(fake_.waits.size(), 3u);
  EXPECT_EQ(fake_.waits[0], kPinnedNow + 120s);
  EXPECT_EQ(fake_.waits[1], kPinnedNow + 240s);
}

}  // namespace
}  // namespace pos::test
