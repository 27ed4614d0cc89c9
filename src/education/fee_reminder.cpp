#include "education/fee_reminder.hpp"

#include "db/statement.hpp"
#include "education/identifiers.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

// ?1 the student, ?2 today (UTC).
constexpr std::string_view kReminderSql =
    "SELECT s.id,s.full_name,COALESCE(g.full_name,''),COALESCE(g.phone,''),"
    "COALESCE(NULLIF(g.whatsapp_phone,''),g.phone,''),"
    "(SELECT COALESCE(SUM(c.amount_cents-c.paid_cents),0) FROM education_charges c "
    "WHERE c.student_id=s.id AND c.status IN ('open','partially_paid')),"
    "(SELECT COALESCE(SUM(c.amount_cents-c.paid_cents),0) FROM education_charges c "
    "WHERE c.student_id=s.id AND c.status IN ('open','partially_paid') AND c.due_date < ?2),"
    "(SELECT COALESCE(MIN(c.due_date),'') FROM education_charges c "
    "WHERE c.student_id=s.id AND c.status IN ('open','partially_paid') AND c.due_date < ?2) "
    "FROM education_students s "
    "LEFT JOIN education_student_guardians sg ON sg.student_id=s.id AND sg.is_primary=1 "
    "LEFT JOIN education_guardians g ON g.id=sg.guardian_id "
    "WHERE s.id=?1";

struct ReminderFacts {
  EducationNotice notice;
  std::int64_t open_balance_cents = 0;
};

Result<ReminderFacts> read_reminder_row(const db::Row& row) {
  ReminderFacts facts;
  EducationNotice& n = facts.notice;
  n.student_id = TRY(row.get_text(0));
  n.student_name = TRY(row.get_text(1));
  n.guardian_name = TRY(row.get_text(2));
  n.guardian_phone = TRY(row.get_text(3));
  n.whatsapp_phone = TRY(row.get_text(4));
  facts.open_balance_cents = TRY(row.get_int64(5));
  n.balance_cents = TRY(row.get_int64(6));
  n.oldest_due_date = TRY(row.get_text(7));
  return facts;
}

}  // namespace

std::string format_cents_two_decimals(std::int64_t cents) {
  const bool negative = cents < 0;
  // Unsigned so that the most negative value keeps its magnitude.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
  const std::uint64_t fraction = magnitude % 100;
  return std::string(negative ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction);
}

std::string fee_reminder_message(std::string_view guardian_name, std::int64_t balance_cents,
                                 std::string_view currency, std::string_view student_name,
                                 std::string_view oldest_due_date) {
  std::string message = "Bonjour ";
  message += guardian_name;
  message += ",\n\nRappel amical : un solde de ";
  message += format_cents_two_decimals(balance_cents);
  message += " ";
  message += currency;
  message += " est en retard pour ";
  message += student_name;
  message += " (échéance la plus ancienne : ";
  message += oldest_due_date;
  message += "). Merci de régulariser dès que possible.\n\nCentre éducatif";
  return message;
}

Result<EducationNotice> get_fee_reminder_contact(const db::Database& database, std::string_view student_id,
                                                 std::string_view currency,
                                                 std::chrono::system_clock::time_point now) {
  const std::string today = format_iso_date(utc_day(now));
  auto guard = TRY(database.conn());
  auto facts = TRY(db::query_optional_row(*guard, kReminderSql, {student_id, today}, read_reminder_row));
  if (!facts) return refuse("Student not found");
  if (facts->open_balance_cents <= 0) return refuse("Student has no open balance");
  if (facts->notice.balance_cents <= 0) return refuse("Student has no overdue balance");
  EducationNotice notice = std::move(facts->notice);
  notice.kind = "fee_overdue";
  notice.status = "overdue";
  notice.message_plain = fee_reminder_message(notice.guardian_name, notice.balance_cents, currency,
                                              notice.student_name, notice.oldest_due_date);
  return notice;
}

}  // namespace pos::education
