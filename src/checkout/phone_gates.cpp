// The checks that refuse a sale of a device before anything is written.
#include <set>
#include <string>

#include <fmt/format.h>

#include "checkout/imei_blacklist.hpp"
#include "checkout/line_identity.hpp"
#include "checkout/phone_stages.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "electronics/identity_keys.hpp"
#include "phone/handset_sale.hpp"

namespace pos::checkout {
namespace {

std::unexpected<Error> refuse(const std::string& message) {
  return std::unexpected<Error>(db::invalid_parameter_error(message));
}

Result<bool> has_row(db::Connection& c, std::string_view sql, std::initializer_list<db::Param> params) {
  auto found = TRY(db::query_optional_row(c, sql, params, [](const db::Row&) -> Result<bool> { return true; }));
  return found.has_value();
}

Result<void> check_device_status(db::Connection& c, const std::string& imei) {
  struct Status {
    db::SqlValue status;
    std::optional<std::string> reason;
  };
  auto found = TRY(db::query_optional_row(
      c,
      "SELECT COALESCE(device_status, 'clear'), status_reason FROM phone_registrations WHERE (imei = ?1 OR imei2 = ?1) "
      "AND deleted_at IS NULL ORDER BY id DESC LIMIT 1",
      {imei}, [](const db::Row& row) -> Result<Status> {
        // A reason stored as something other than text is left out of the
        // message rather than failing the check.
        return Status{TRY(row.get_value(0)), db::drop_failure(row.get_optional_text(1))};
      }));
  if (!found) return {};
  const auto* status = std::get_if<std::string>(&found->status);
  if (status == nullptr || (*status != "lost" && *status != "stolen" && *status != "blocked")) return {};
  std::string message = fmt::format("Sale blocked: IMEI {} is marked {}", imei, *status);
  if (found->reason && !db::trim_unicode(*found->reason).empty()) message += ": " + *found->reason;
  return refuse(message);
}

// A paid sale line of this IMEI in its current acquisition cycle, or ever
// when it has no open cycle. The ledger is read as well: it keeps the IMEI as
// digits, so a copy typed with blanks or dashes is caught too.
Result<bool> sold_since_last_acquired(db::Connection& c, const std::string& imei) {
  const std::string digits = electronics::normalize_imei(imei);
  const auto cycle = TRY(phone::find_in_stock_cycle_by_imei(c, imei));
  if (cycle) {
    if (TRY(has_row(c,
                    "SELECT si.id FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.imei = ?1 AND "
                    "s.payment_status = 'paid' AND si.phone_cycle_id = ?2 LIMIT 1",
                    {imei, *cycle})))
      return true;
    if (digits.empty()) return false;
    return has_row(c, "SELECT 1 FROM sold_imeis WHERE imei IN (?1, ?2) AND cycle_id = ?3 LIMIT 1",
                   {digits, imei, *cycle});
  }
  if (TRY(has_row(c,
                  "SELECT si.id FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.imei = ?1 AND "
                  "s.payment_status = 'paid' LIMIT 1",
                  {imei})))
    return true;
  if (digits.empty()) return false;
  return has_row(c, "SELECT 1 FROM sold_imeis WHERE imei IN (?1, ?2) LIMIT 1", {digits, imei});
}

Result<void> check_imei(db::Connection& c, const std::set<std::string>& blacklist, const std::string& imei,
                        const std::string& product_name) {
  const std::string digits = electronics::normalize_imei(imei);
  if (!digits.empty() && blacklist.contains(digits))
    return refuse(fmt::format("Sale blocked: IMEI {} is on the local blacklist for '{}'", digits, product_name));
  if (TRY(has_row(c, "SELECT id FROM phone_registrations WHERE imei = ?1 AND imei_blacklisted = 1", {imei})))
    return refuse(fmt::format("Sale blocked: IMEI {} is flagged in phone registry for '{}'", imei, product_name));
  TRY(check_device_status(c, imei));
  if (TRY(has_row(c, "SELECT id FROM phone_theft_reports WHERE imei = ?1 AND status = 'open' LIMIT 1", {imei})))
    return refuse(
        fmt::format("Sale blocked: open theft/loss report exists for IMEI {} ('{}')", imei, product_name));
  if (TRY(sold_since_last_acquired(c, imei)))
    return refuse(
        fmt::format("Sale blocked: IMEI {} was already sold since it was last acquired ('{}')", imei, product_name));
  return {};
}

}  // namespace

Result<void> check_imei_gate(db::Connection& connection, const std::vector<SaleItem>& lines) {
  const auto blacklist = TRY(load_imei_blacklist(connection));
  for (const auto& line : lines) {
    if (const auto imei = line_imei(line)) TRY(check_imei(connection, blacklist, *imei, line.product_name));
  }
  return {};
}

Result<void> check_registration_gate(db::Connection& connection, const SaleItem& line) {
  if (!line.phone_registration_id) return {};
  const std::int64_t registration = *line.phone_registration_id;
  const auto cycle = TRY(phone::find_in_stock_cycle(connection, registration));
  const bool sold =
      cycle ? TRY(has_row(connection,
                          "SELECT s.id FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.phone_cycle_id = "
                          "?1 AND s.payment_status = 'paid' LIMIT 1",
                          {*cycle}))
            : TRY(has_row(connection,
                          "SELECT s.id FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE "
                          "si.phone_registration_id = ?1 AND s.payment_status = 'paid' LIMIT 1",
                          {registration}));
  if (sold)
    return refuse(fmt::format("Device '{}' has already been sold and cannot be sold again. Please verify availability "
                              "in the phone register.",
                              line.product_name));
  return {};
}

}  // namespace pos::checkout
