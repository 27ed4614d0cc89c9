// The fee reminder: the overdue balance only, the contact to reach, and the
// exact French text.
#include "education/fee_reminder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fee_office_test_support.hpp"

namespace pos::test {
namespace {

class FeeReminder : public FeeOfficeTest {
 protected:
  Result<education::EducationNotice> reminder(const std::string& student) {
    return education::get_fee_reminder_contact(database(), student, "MAD", utc(2025, 3, 31, 23, 30));
  }
};

TEST(FeeReminderAmount, TwoDecimalsFromIntegerCents) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0.00"}, {5, "0.05"}, {100, "1.00"}, {150050, "1500.50"}, {-150, "-1.50"},
      {9223372036854775807, "92233720368547758.07"}};
  for (const auto& [cents, text] : cases) EXPECT_EQ(education::format_cents_two_decimals(cents), text) << cents;
}

TEST_F(FeeReminder, ClaimsTheOverdueBalanceInTheFamilysLanguage) {
  const std::string sami = seed_student("Sami");
  seed_guardian(sami, "Mina Lopez", "0611");
  seed_charge(sami, "2025-02-01", 100000, 50000);  // 500.00 overdue
  seed_charge(sami, "2025-01-15", 100050);         // the oldest overdue
  seed_charge(sami, "2025-03-31", 7000);           // due today: not yet overdue
  seed_charge(sami, "2024-12-01", 3000, 0, "void");

  const auto notice = reminder(sami);
  ASSERT_TRUE(notice) << notice.error().message;
  EXPECT_EQ(notice->kind, "fee_overdue");
  EXPECT_EQ(notice->status, "overdue");
  EXPECT_EQ(notice->student_id, sami);
  EXPECT_EQ(notice->student_name, "Sami");
  EXPECT_EQ(notice->guardian_name, "Mina Lopez");
  EXPECT_EQ(notice->guardian_phone, "0611");
  EXPECT_EQ(notice->whatsapp_phone, "0611");  // no WhatsApp number: the phone
  EXPECT_EQ(notice->balance_cents, 150050);
  EXPECT_EQ(notice->oldest_due_date, "2025-01-15");
  EXPECT_EQ(notice->message_plain,
            "Bonjour Mina Lopez,\n\nRappel amical : un solde de 1500.50 MAD est en retard pour Sami "
            "(\u00e9ch\u00e9ance la plus ancienne : 2025-01-15). Merci de r\u00e9gulariser d\u00e8s que possible."
            "\n\nCentre \u00e9ducatif");
  const std::string written = json::to_text(*notice);
  EXPECT_NE(written.find("\"enrollment_id\":null,\"session_id\":null,\"room\":\"\",\"teacher_name\":\"\"}"),
            std::string::npos)
      << written;
}

TEST_F(FeeReminder, ContactAndRefusals) {
  const std::string with_whatsapp = seed_student("Lina");
  seed_guardian(with_whatsapp, "Hind", "0611", true, "0799");
  seed_charge(with_whatsapp, "2025-03-01", 1000);
  const auto lina = reminder(with_whatsapp);
  ASSERT_TRUE(lina) << lina.error().message;
  EXPECT_EQ(lina->whatsapp_phone, "0799");
  EXPECT_EQ(lina->guardian_phone, "0611");

  const std::string orphan = seed_student("Omar");
  seed_guardian(orphan, "Not primary", "0600", false);
  seed_charge(orphan, "2025-03-01", 250);
  const auto omar = reminder(orphan);
  ASSERT_TRUE(omar) << omar.error().message;
  EXPECT_EQ(omar->guardian_name, "");
  EXPECT_EQ(omar->whatsapp_phone, "");
  EXPECT_EQ(omar->message_plain.substr(0, 10), "Bonjour ,\n");
  EXPECT_NE(omar->message_plain.find("2.50 MAD"), std::string::npos);

  const std::string future_only = seed_student("Future");
  seed_charge(future_only, "2025-04-01", 1000);
  const std::string settled = seed_student("Settled");
  seed_charge(settled, "2025-01-01", 1000, 1000);
  seed_charge(settled, "2025-01-02", 1000, 0, "void");
  struct Case {
    std::string student;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {future_only, "Student has no overdue balance"},
      {settled, "Student has no open balance"},
      {seed_student("Nothing"), "Student has no open balance"},
      {"edu-student-unknown", "Student not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(reminder(c.student)), refusal(c.failure)) << c.student;
}

}  // namespace
}  // namespace pos::test
