#include "pharmacy/prescription_refill.hpp"

#include <ctime>
#include <string>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "pharmacy/prescription_record.hpp"

namespace pos::pharmacy {
namespace {

struct RefillState {
  std::int32_t refills_total = 0;
  std::int32_t refills_used = 0;
  std::string status;
  std::optional<std::string> expiry_date;
};

Result<RefillState> read_refill_state(const db::Row& row) {
  RefillState s;
  s.refills_total = TRY(row.get_int32(0));
  s.refills_used = TRY(row.get_optional_int32(1)).value_or(0);
  s.status = TRY(row.get_optional_text(2)).value_or(kRxActive);
  s.expiry_date = TRY(row.get_optional_text(3));
  return s;
}

}  // namespace

std::optional<std::chrono::year_month_day> parse_rx_date(std::string_view text) {
  std::size_t at = 0;
  auto number = [&](std::size_t max_digits) -> std::optional<int> {
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < max_digits && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    if (at == start) return std::nullopt;
    return value;
  };
  auto dash = [&] { return at < text.size() && text[at++] == '-'; };
  const auto year = number(4);
  if (!year || !dash()) return std::nullopt;
  const auto month = number(2);
  if (!month || !dash()) return std::nullopt;
  const auto day = number(2);
  if (!day || at != text.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::chrono::year_month_day local_day(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

Result<void> db_record_refill(db::Database& db, std::int64_t prescription_id, std::chrono::system_clock::time_point now,
                              std::chrono::year_month_day today) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const RefillState rx = TRY(db::query_row(
      c,
      "SELECT refills_total, refills_used, status, expiry_date FROM prescriptions "
      "WHERE id = ?1 AND COALESCE(is_deleted, 0) = 0",
      {prescription_id}, read_refill_state));

  if (rx.status == kRxExpired) return db::sql_invalid_input_error_copy("Prescription is expired");
  if (rx.status == kRxExhausted || rx.status == kRxCancelled)
    return db::sql_invalid_input_error_copy("Prescription is " + rx.status);

  if (rx.expiry_date) {
    const auto expiry = parse_rx_date(*rx.expiry_date);
    if (expiry && std::chrono::sys_days(*expiry) < std::chrono::sys_days(today)) {
      // The prescription is closed for good even though this refill fails.
      TRY(db::conn_execute(c, "UPDATE prescriptions SET status = 'expired' WHERE id = ?1", {prescription_id}));
      return db::sql_invalid_input_error_copy("Prescription has expired");
    }
  }

  if (rx.refills_used >= rx.refills_total) return db::sql_invalid_input_error_copy("No refills remaining");
  const std::int32_t used = rx.refills_used + 1;
  const char* status = used >= rx.refills_total ? kRxExhausted : kRxActive;
  TRY(db::conn_execute(c, "UPDATE prescriptions SET refills_used = ?1, status = ?2, updated_at = ?3 WHERE id = ?4",
                       {used, status, rfc3339_utc(now), prescription_id}));
  return {};
}

}  // namespace pos::pharmacy
