#include "education/enrollment_billing.hpp"

#include <fmt/format.h>

namespace pos::education {

namespace {

std::string format_month(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()));
}

}  // namespace

std::string format_date(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::optional<std::chrono::year_month_day> next_monthly_charge_date(std::string_view billing_mode,
                                                                    std::chrono::year_month_day first_due,
                                                                    std::chrono::year_month_day group_end) {
  using namespace std::chrono;
  if (billing_mode != "monthly") return std::nullopt;
  year_month_day next = first_due + months{1};
  if (!next.ok()) next = year_month_day{year_month_day_last{next.year(), month_day_last{next.month()}}};
  if (sys_days{next} > sys_days{group_end}) return std::nullopt;
  return next;
}

std::string make_billing_period_key(std::string_view billing_mode, std::chrono::year_month_day date,
                                    std::string_view reference, const std::optional<std::string>& session) {
  if (billing_mode == "term") return "term:" + format_date(date);
  if (billing_mode == "monthly") return "month:" + format_month(date);
  if (billing_mode == "package") return "package:" + std::string(reference);
  if (billing_mode == "per_hour") return "hour:" + format_date(date);
  if (billing_mode == "per_session") return "session:" + (session ? *session : std::string("initial"));
  return "once:" + format_date(date);
}

std::string make_charge_description(std::string_view billing_mode, std::chrono::year_month_day date,
                                    const std::optional<std::string>& session_label) {
  if (billing_mode == "term") return "Term course fee";
  if (billing_mode == "monthly") return "Monthly course fee - " + format_month(date);
  if (billing_mode == "package") return "Course package fee";
  if (billing_mode == "per_hour") return "Hourly course fee - " + format_date(date);
  if (billing_mode == "per_session")
    return session_label ? "Session fee - " + *session_label : std::string("Session course fee");
  return "Course fee";
}

}  // namespace pos::education
