// The appointment book: times stored in one form, the 30-minute distance
// between scheduled appointments, reasons for cancelled and missed ones,
// and the status filter of the page.
#include <string>

#include "workshop_test_support.hpp"

namespace pos::test {
namespace {

class Appointments : public WorkshopTest {
 protected:
  std::string upsert(const std::string& fields, const std::string& extra = "") {
    return call_text("phone_shop_appointment_upsert", R"({"record":{)" + fields + "}" + extra + "}");
  }
  std::string book(const std::string& id, const std::string& at, const std::string& status = "scheduled") {
    return upsert(R"("id":")" + id + R"(","type":"drop_off","status":")" + status + R"(","status_reason":"r",)"
                  R"("scheduled_at":")" + at + R"(")");
  }
};

constexpr std::string_view kRefusal = "ERR: Invalid parameter name: ";

TEST_F(Appointments, ScheduledAppointmentsStandThirtyMinutesApart) {
  ASSERT_FALSE(book("ten", "2026-03-02T10:00:00Z").starts_with("ERR"));
  const std::string clash = std::string(kRefusal) + "appointment collides with scheduled slot ten (within 30 minutes)";
  struct Case {
    std::string at;
    bool collides;
  };
  const Case cases[] = {
      {"2026-03-02T10:29:59Z", true},
      {"2026-03-02T09:30:01Z", true},
      {"2026-03-02T10:30:00Z", false},
      {"2026-03-02T09:30:00Z", false},
      {"2026-03-02 12:29:59+02:00", true},  // 10:29:59 UTC
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    const auto answer = book("probe", c.at);
    if (c.collides) {
      EXPECT_EQ(answer, clash);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_appointments WHERE id = 'probe'"), 0);
    } else {
      EXPECT_FALSE(answer.starts_with("ERR")) << answer;
      exec("DELETE FROM phone_shop_appointments WHERE id = 'probe'");
    }
  }
  // Only scheduled appointments collide, and an update never collides with itself.
  EXPECT_FALSE(book("done", "2026-03-02T10:10:00Z", "completed").starts_with("ERR"));
  EXPECT_FALSE(upsert(R"("id":"ten","type":"pickup","status":"scheduled","scheduled_at":"2026-03-02T10:05:00Z")",
                      R"(,"expectedVersion":1)")
                   .starts_with("ERR"));
  // A completed appointment scheduled again is held to the rule.
  EXPECT_EQ(upsert(R"("id":"done","type":"pickup","status":"scheduled","scheduled_at":"2026-03-02T10:10:00Z")",
                   R"(,"expectedVersion":1)"),
            clash);
}

TEST_F(Appointments, FieldsAreCheckedAndTimesStoredInOneForm) {
  struct Case {
    std::string fields;
    std::string refusal;  // empty: accepted
    std::string stored_at = "";
  };
  const Case cases[] = {
      {R"("type":"pickup","status":"scheduled","scheduled_at":"2026-03-01T12:00:00+02:00")", "",
       "2026-03-01T10:00:00.000Z"},
      {R"("type":"pickup","status":" scheduled ","scheduled_at":"2026-03-03 10:00:00")", "", "2026-03-03T10:00:00.000Z"},
      {R"("type":"pickup","status":"scheduled","scheduled_at":"2026-03-05T10:00:00.123456Z")", "",
       "2026-03-05T10:00:00.123Z"},
      {R"("type":"pickup","status":"scheduled","scheduled_at":"2026-03-07 10:00")",
       "scheduled_at must be an ISO-8601 timestamp (e.g. 2026-03-01T10:00:00Z)"},
      {R"("type":"pickup","status":"scheduled","scheduled_at":"  ")", "scheduled_at is required"},
      {R"("type":"Pickup","status":"scheduled","scheduled_at":"2026-03-09T10:00:00Z")", "invalid appointment type"},
      {R"("status":"scheduled","scheduled_at":"2026-03-09T10:00:00Z")", "type is required"},
      {R"("type":"pickup","status":"late","scheduled_at":"2026-03-09T10:00:00Z")", "invalid appointment status"},
      {R"("type":"pickup","status":"cancelled","status_reason":"  ","scheduled_at":"2026-03-09T10:00:00Z")",
       "status_reason is required when status is cancelled or no_show"},
      {R"("type":"pickup","status":"no_show","scheduled_at":"2026-03-09T10:00:00Z")",
       "status_reason is required when status is cancelled or no_show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const auto answer = upsert(c.fields);
    if (!c.refusal.empty()) {
      EXPECT_EQ(answer, std::string(kRefusal) + c.refusal);
      continue;
    }
    const auto record = json::parse_json_value_text(answer);
    ASSERT_TRUE(record) << answer;
    EXPECT_EQ(text_member(*record, "scheduled_at"), c.stored_at);
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_appointments"), 3);

  const auto kept = ok("phone_shop_appointment_upsert",
                       R"({"record":{"type":"consultation","status":"completed","status_reason":" walked in ",)"
                       R"("customer_id":"42","customer_name":" Lea ","scheduled_at":"2026-03-01T10:00:00Z"}})");
  EXPECT_EQ(text_member(kept, "status_reason"), "walked in");
  EXPECT_EQ(int_member(kept, "customer_id"), 42);
  EXPECT_EQ(text_member(kept, "customer_name"), "Lea");
  const auto cleared = ok("phone_shop_appointment_upsert",
                          R"({"record":{"id":")" + text_member(kept, "id") +
                              R"(","type":"consultation","status":"completed","customer_id":"42a",)"
                              R"("scheduled_at":"2026-03-01T10:00:00Z"},"expectedVersion":1})");
  EXPECT_TRUE(cleared.get("customer_id")->is_null()) << "every member is replaced";
  EXPECT_TRUE(cleared.get("status_reason")->is_null());
  EXPECT_EQ(text_member(cleared, "customer_name"), "");
}

TEST_F(Appointments, ThePageFiltersByExactStatus) {
  ASSERT_FALSE(book("a", "2026-03-02T10:00:00Z").starts_with("ERR"));
  ASSERT_FALSE(book("b", "2026-03-02T10:00:00Z", "cancelled").starts_with("ERR"));
  const auto page = ok("phone_shop_appointments_list_page", R"({"limit":10,"status":"cancelled"})");
  ASSERT_EQ(page.get("items")->as_array().size(), 1u);
  EXPECT_EQ(text_member(page.get("items")->as_array()[0], "id"), "b");
  EXPECT_EQ(ok("phone_shop_appointments_list_page", R"({"limit":10})").get("items")->as_array().size(), 2u);
  for (const auto* filter : {" cancelled", "", "Cancelled"})
    EXPECT_EQ(call_text("phone_shop_appointments_list_page", R"({"limit":10,"status":")" + std::string(filter) + R"("})"),
              std::string(kRefusal) + "invalid appointment status filter");
}

}  // namespace
}  // namespace pos::test
