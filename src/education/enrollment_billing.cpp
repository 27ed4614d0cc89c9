#include "education/enrollment_billing.hpp"

#include "education/identifiers.hpp"

namespace pos::education {

std::optional<std::chrono::sys_days> next_monthly_charge_date(std::string_view billing_mode,
                                                              std::chrono::sys_days first_due,
                                                              std::chrono::sys_days group_end) {
  using namespace std::chrono;
  if (billing_mode != "monthly") return std::nullopt;
  year_month_day next = year_month_day{first_due} + months{1};
  if (!next.ok()) next = year_month_day{year_month_day_last{next.year(), month_day_last{next.month()}}};
  if (sys_days{next} > group_end) return std::nullopt;
  return sys_days{next};
}

std::string make_billing_period_key(std::string_view billing_mode, std::chrono::sys_days date,
                                    std::string_view reference, const std::optional<std::string>& session) {
  if (billing_mode == "term") return "term:" + format_iso_date(date);
  if (billing_mode == "monthly") return "month:" + format_iso_month(date);
  if (billing_mode == "package") return "package:" + std::string(reference);
  if (billing_mode == "per_hour") return "hour:" + format_iso_date(date);
  if (billing_mode == "per_session") return "session:" + session.value_or("initial");
  return "once:" + format_iso_date(date);
}

std::string make_charge_description(std::string_view billing_mode, std::chrono::sys_days date,
                                    const std::optional<std::string>& session_label) {
  if (billing_mode == "term") return "Term course fee";
  if (billing_mode == "monthly") return "Monthly course fee - " + format_iso_month(date);
  if (billing_mode == "package") return "Course package fee";
  if (billing_mode == "per_hour") return "Hourly course fee - " + format_iso_date(date);
  if (billing_mode == "per_session")
    return session_label ? "Session fee - " + *session_label : std::string("Session course fee");
  return "Course fee";
}

}  // namespace pos::education
