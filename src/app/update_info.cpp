#include "app/update_info.hpp"

#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>

namespace pos::app {

std::string serialize_update_info(const UpdateInfo& info) { return json::to_text(info); }

std::string update_date_text(std::chrono::sys_time<std::chrono::nanoseconds> published,
                             std::chrono::seconds utc_offset) {
  using namespace std::chrono;
  const auto local = published + utc_offset;
  const auto day = floor<days>(local);
  const year_month_day date(day);
  const hh_mm_ss<nanoseconds> time(local - day);

  std::string fraction = fmt::format("{:09}", time.subseconds().count());
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();

  const std::int64_t offset = utc_offset.count();
  const std::int64_t magnitude = std::llabs(offset);
  return fmt::format("{}-{:02}-{:02} {}:{:02}:{:02}.{} {}{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), fraction, offset < 0 ? '-' : '+',
                     magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
}

std::string update_check_answer_text(const std::optional<UpdateInfo>& offered) {
  return offered ? serialize_update_info(*offered) : std::string("null");
}

Error updater_setup_failure(std::string_view updater_error) {
  return Error{"Could not initialize the secure updater: " + std::string(updater_error)};
}

Error update_service_failure(std::string_view updater_error) {
  return Error{"Could not reach the update service: " + std::string(updater_error)};
}

}  // namespace pos::app
