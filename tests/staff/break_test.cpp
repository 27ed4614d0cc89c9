// Changing a shift's breaks: the rules, and the three outcomes of a change.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

std::string breaks_body(std::int64_t shift_id, const std::string& breaks) {
  return fmt::format(R"({{"shiftId":{},"breaksJson":{}}})", shift_id, json::json_value_to_text(json::Value(breaks)));
}

std::string one_break(const std::string& start, const std::string& end) {
  return fmt::format(R"([{{"start":"{}","end":"{}"}}])", start, end);
}

using BreakTest = TimeClockTest;

// Shift worked 08:00 to 17:00 UTC on 2024-05-01. A rule's message is what the
// rejection's audit row keeps; "" means accepted.
TEST_F(BreakTest, TheBreakRules) {
  sign_in("Malik", "manager");
  const auto shift =
      insert_shift(add_user("Bilal", "cashier"), "2024-05-01T08:00:00Z", "completed", "2024-05-01T17:00:00Z");
  struct Case {
    std::string breaks;
    std::string reason;
  };
  const Case cases[] = {
      {"[]", ""},
      {one_break("2024-05-01T08:00:00Z", "2024-05-01T17:00:00Z"), ""},  // exactly the whole shift
      {one_break("2024-05-01T10:00:00+02:00", "2024-05-01T08:15:00z"), ""},
      {one_break("2024-05-01 08:00:00Z", "2024-05-01t08:30:00Z"), ""},
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z","duration_minutes":-4,"note":"x"},
           {"start":"2024-05-01T08:30:00Z","end":"2024-05-01T09:00:00Z","duration_minutes":null},
           ["2024-05-01T12:00:00Z","2024-05-01T12:30:00Z"]])",
       ""},
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z"},
           {"start":"2024-05-01T08:29:59.5Z","end":"2024-05-01T09:00:00Z"}])",
       ""},
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z"},
           {"start":"2024-05-01T08:29:00Z","end":"2024-05-01T09:00:00Z"}])",
       "break[0] overlaps break[1] by 60 second(s) (1s or more is rejected)"},
      {R"([{"start":"2024-05-01T09:00:00Z","end":"2024-05-01T10:00:00Z"},
           {"start":"2024-05-01T11:00:00Z","end":"2024-05-01T11:30:00Z"},
           {"start":"2024-05-01T09:59:58.9Z","end":"2024-05-01T10:30:00Z"}])",
       "break[0] overlaps break[2] by 1 second(s) (1s or more is rejected)"},
      {one_break("2024-05-01T09:00:00Z", "2024-05-01T09:00:00Z"),
       "break[0].end is not strictly greater than break[0].start"},
      {one_break("2024-05-01T07:59:59Z", "2024-05-01T08:30:00Z"), "break[0].start is before the shift's clock_in"},
      {one_break("2024-05-01T16:30:00Z", "2024-05-01T17:00:00.001Z"),
       "break[0].end is after the shift's clock_out (or current time for active shifts)"},
      {one_break("2024-05-01 08:00:00", "2024-05-01T08:30:00Z"), "break[0].start is not a valid RFC 3339 timestamp"},
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z"},
           {"start":"2024-05-01T09:00:00Z","end":"half past nine"}])",
       "break[1].end is not a valid RFC 3339 timestamp"},
      // The first broken rule decides: an invalid later break before an earlier overlap.
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T09:00:00Z"},
           {"start":"2024-05-01T08:30:00Z","end":"2024-05-01T09:30:00Z"},
           {"start":"2024-05-01T10:00:00Z","end":"2024-05-01T09:30:00Z"}])",
       "break[2].end is not strictly greater than break[2].start"},
      {R"({"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z"})", "malformed breaks_json: "},
      {"lunch", "malformed breaks_json: "},
      {R"([{"start":"2024-05-01T08:00:00Z"}])", "malformed breaks_json: missing field `end`"},
      {R"([{"start":"2024-05-01T08:00:00Z","end":"2024-05-01T08:30:00Z","duration_minutes":"30"}])",
       "malformed breaks_json: invalid type"},
  };
  const std::string stored_before = "[\"kept\"]";
  for (const auto& c : cases) {
    exec("UPDATE time_shifts SET breaks_json = '" + stored_before + "'");
    const auto rejections = audit_rows("time_clock.break_rejected");
    const std::string answer = call_text("update_shift_breaks", breaks_body(shift, c.breaks));
    if (c.reason.empty()) {
      EXPECT_EQ(answer, "null") << c.breaks;
      EXPECT_EQ(text_of_query("SELECT breaks_json FROM time_shifts"), c.breaks);
      EXPECT_EQ(audit_rows("time_clock.break_rejected"), rejections) << c.breaks;
      continue;
    }
    EXPECT_EQ(answer, "ERR: invalid_break") << c.breaks;
    EXPECT_EQ(text_of_query("SELECT breaks_json FROM time_shifts"), stored_before) << c.breaks;
    EXPECT_EQ(audit_rows("time_clock.break_rejected"), rejections + 1) << c.breaks;
    const auto details = json::parse_json_value_text(last_audit("time_clock.break_rejected", "details"));
    ASSERT_TRUE(details && details->get("reason")) << c.breaks;
    EXPECT_EQ(details->get("reason")->as_string().rfind(c.reason, 0), 0u)
        << c.breaks << "\n  got: " << details->get("reason")->as_string();
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pending_break_proposals"), 0);
}

TEST_F(BreakTest, AnActiveShiftIsMeasuredAgainstTheCurrentTime) {
  const auto me = sign_in("Amina", "cashier");
  const auto shift = insert_shift(me.id, "2026-03-01T08:00:00Z");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(shift, one_break("2026-03-01T09:00:00Z", kPinnedNowText))),
            "null");
  EXPECT_EQ(call_text("update_shift_breaks",
                      breaks_body(shift, one_break("2026-03-01T09:00:00Z", "2026-03-01T10:00:00.251Z"))),
            "ERR: invalid_break");
  // So is a completed shift whose clock-out was never written.
  sign_in("Malik", "manager");
  const auto unfinished = insert_shift(add_user("Bilal", "cashier"), "2026-03-01T08:00:00Z", "completed", "");
  EXPECT_EQ(call_text("update_shift_breaks",
                      breaks_body(unfinished, one_break("2026-03-01T09:55:00Z", "2026-03-01T10:00:00Z"))),
            "null");
}

TEST_F(BreakTest, WhoMayChangeBreaks) {
  const auto colleague = add_user("Bilal", "cashier");
  const auto me = sign_in("Amina", "cashier");
  const auto mine_active = insert_shift(me.id, "2026-03-01T08:00:00Z");
  const auto mine_done = insert_shift(me.id, "2026-02-28T08:00:00Z", "completed", "2026-02-28T16:00:00Z");
  const auto theirs = insert_shift(colleague, "2026-03-01T08:00:00Z");

  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(mine_active, "[]")), "null");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(mine_done, "[]")),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(theirs, "[]")), "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(99999, "[]")), "ERR: shift_not_found");
  EXPECT_EQ(evaluated(), std::vector<std::int64_t>{me.id});

  // A manager's key alone suffices for someone else's shift; evaluation runs for the owner.
  const auto manager = sign_in("Malik", "manager");
  set_override(manager.id, "time_clock.clock_in_out", false);
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(theirs, "[]")), "null");
  EXPECT_EQ(evaluated().back(), colleague);
}

TEST_F(BreakTest, ShiftTimesThatCannotBeReadHoldTheChangeForReview) {
  const auto owner = add_user("Bilal", "cashier");
  sign_in("Malik", "manager");
  struct Case {
    std::int64_t shift;
    std::string reason;
  };
  const Case cases[] = {
      {insert_shift(owner, "2024-05-01 08:00:00"), "validator_parse_failure: clock_in: premature end of input"},
      {insert_shift(owner, "2024-05-01T08:00:00Z", "completed", "17h"),
       "validator_parse_failure: clock_out: input contains invalid characters"},
  };
  const std::string proposed = one_break("2024-05-01T08:00:00Z", "2030-01-01T00:00:00Z");  // unchecked
  for (const auto& c : cases) {
    EXPECT_EQ(call_text("update_shift_breaks", breaks_body(c.shift, proposed)), "null");
    EXPECT_EQ(text_of_query("SELECT breaks_json FROM time_shifts WHERE id = " + std::to_string(c.shift)), "[]");
    const std::string where = " FROM pending_break_proposals WHERE shift_id = " + std::to_string(c.shift);
    EXPECT_EQ(text_of_query("SELECT reason" + where), c.reason);
    EXPECT_EQ(text_of_query("SELECT user_id || ' ' || proposer_user || ' ' || status" + where),
              std::to_string(owner) + " Malik pending");
    EXPECT_EQ(text_of_query("SELECT breaks_json" + where), proposed);
    EXPECT_EQ(last_audit("time_clock.break_queued_for_review", "details"),
              fmt::format(R"({{"reason":"{}","shift_id":{},"user_id":{}}})", c.reason, c.shift, owner));
    EXPECT_EQ(last_audit("time_clock.break_queued_for_review",
                         "severity || ' ' || entity_type || ' ' || entity_id || ' ' || user"),
              "high time_shifts " + std::to_string(c.shift) + " Malik");
    EXPECT_EQ(last_audit("time_clock.break_queued_for_review", "new_value"), proposed);
  }
  EXPECT_TRUE(evaluated().empty());

  // When the queue itself cannot take the change, the caller is told and nothing is kept.
  exec("DROP TABLE pending_break_proposals");
  const auto audits = scalar_int("SELECT COUNT(*) FROM audit_log");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(cases[0].shift, proposed)), "ERR: validator_unavailable");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), audits);
}

TEST_F(BreakTest, ARejectionIsAuditedWithTheRuleButAnswersOnlyTheCode) {
  const auto me = sign_in("Amina", "cashier");
  const auto shift = insert_shift(me.id, "2026-03-01T08:00:00Z");
  const std::string refused = one_break("2026-03-01T09:00:00Z", "2026-03-01T08:00:00Z");
  EXPECT_EQ(call_text("update_shift_breaks", breaks_body(shift, refused)), "ERR: invalid_break");
  EXPECT_EQ(last_audit("time_clock.break_rejected",
                       "severity || ' ' || entity_type || ' ' || entity_id || ' ' || user || ' ' || "
                       "COALESCE(old_value, 'none')"),
            "medium time_shifts " + std::to_string(shift) + " Amina none");
  EXPECT_EQ(last_audit("time_clock.break_rejected", "new_value"), refused);
  EXPECT_EQ(last_audit("time_clock.break_rejected", "entry_id").rfind("audit-break-rej-1772359200250-", 0), 0u);
  EXPECT_TRUE(evaluated().empty());
}

}  // namespace
}  // namespace pos::test
