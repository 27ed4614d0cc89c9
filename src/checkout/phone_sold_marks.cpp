// Marking sold devices in their registers: the phone register's cycle and
// sold flag per line, then the electronics register and the pending rows
// that carry each sold device over to the phone register later.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "checkout/line_identity.hpp"
#include "checkout/phone_stages.hpp"
#include "db/statement.hpp"
#include "electronics/electronics_sale.hpp"
#include "phone/handset_sale.hpp"
#include "phone/legacy_json.hpp"

namespace pos::checkout {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The line's serial number first, then its other serials, each once.
std::vector<std::string> line_serials(const SaleItem& line) {
  std::vector<std::string> serials;
  auto add = [&](const std::optional<std::string>& text) {
    const auto trimmed = trimmed_non_blank(text);
    if (!trimmed) return;
    for (const auto& kept : serials)
      if (equal_ignoring_ascii_case(kept, *trimmed)) return;
    serials.push_back(*trimmed);
  };
  add(line.serial_number);
  if (line.serials)
    for (const auto& entry : *line.serials) add(entry);
  return serials;
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// Register items this sale has marked sold already.
using MarkedItems = std::set<std::int64_t>;

Result<std::optional<std::int64_t>> mark_sold(db::Connection& c, MarkedItems& marked,
                                              const std::optional<std::string>& barcode,
                                              const std::optional<std::string>& serial,
                                              const std::optional<std::string>& imei) {
  // Each of a line's serials is looked up with the line's IMEI, which wins;
  // a unit that one sale names twice is sold once, not refused as sold.
  const auto found =
      TRY(electronics::find_electronics_id_for_transition(c, view_of(barcode), view_of(serial), view_of(imei)));
  if (found && marked.contains(*found)) return found;
  const auto item = TRY(electronics::mark_electronics_sold(c, view_of(barcode), view_of(serial), view_of(imei),
                                                           phone::utc_now_rfc3339()));
  if (item) marked.insert(*item);
  return item;
}

Result<void> insert_pending(db::Connection& c, std::int64_t sale_id, std::optional<std::int64_t> registration,
                            const std::optional<std::string>& barcode, const std::optional<std::string>& serial,
                            const std::optional<std::string>& imei, std::optional<std::int64_t> electronics_id) {
  TRY(db::conn_execute(c,
                       "INSERT INTO pending_phone_lifecycle_updates (sale_id, phone_registration_id, barcode, "
                       "serial_number, imei, sold_at, electronics_register_id) VALUES (?1, ?2, ?3, ?4, ?5, "
                       "datetime('now'), ?6)",
                       {sale_id, registration, barcode, serial, imei, electronics_id}));
  return {};
}

Result<void> mark_line_sold(db::Connection& c, MarkedItems& marked, const SaleItem& line, std::int64_t sale_id) {
  std::optional<std::int64_t> registration;
  if (line.phone_registration_id && *line.phone_registration_id > 0) registration = line.phone_registration_id;
  std::optional<std::string> barcode;
  if (!line.barcode.empty()) barcode = line.barcode;
  const auto serials = line_serials(line);
  const auto imei = line_imei(line);

  if (!registration && serials.empty() && !imei) {
    // A plain product: a row only when the electronics register knows it.
    if (!barcode) return {};
    const auto item = TRY(mark_sold(c, marked, barcode, std::nullopt, std::nullopt));
    if (item) TRY(insert_pending(c, sale_id, std::nullopt, barcode, std::nullopt, std::nullopt, item));
    return {};
  }
  if (serials.empty()) {
    const auto item = TRY(mark_sold(c, marked, barcode, std::nullopt, imei));
    return insert_pending(c, sale_id, registration, barcode, std::nullopt, imei, item);
  }
  for (const auto& serial : serials) {
    const auto item = TRY(mark_sold(c, marked, barcode, serial, imei));
    TRY(insert_pending(c, sale_id, registration, barcode, serial, imei, item));
  }
  return {};
}

}  // namespace

Result<void> close_phone_cycle(db::Connection& connection, const SaleRequest&, const SaleItem& line, std::int64_t,
                               std::int64_t line_id) {
  if (!line.phone_registration_id) return {};
  const std::int64_t registration = *line.phone_registration_id;
  TRY(phone::close_cycle_for_sale(connection, registration, line_id, db::amount_to_cents(line.unit_price)));
  return phone::mark_registration_sold(connection, registration);
}

Result<void> record_sold_electronics_and_lifecycle(db::Connection& connection, const SaleRequest& request,
                                                   std::int64_t sale_id) {
  MarkedItems marked;
  for (const auto& line : request.items) TRY(mark_line_sold(connection, marked, line, sale_id));
  return {};
}

}  // namespace pos::checkout
