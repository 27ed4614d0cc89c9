#include "sales/device_history.hpp"

#include <chrono>

#include "accounts/time_parse.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::sales {
namespace {

// A sale belongs to the number when the sale's customer (a live customer
// row with the sale's public customer id) has it as the main phone or among
// the list of phones; a list that is not valid JSON holds none.
constexpr std::string_view kDevicesSql =
    "SELECT DISTINCT si.imei, si.serial_number, si.product_name, s.timestamp, s.id, "
    "COALESCE(pr.warranty_months, 0) AS warranty_months "
    "FROM sale_items si "
    "JOIN sales s ON s.id = si.sale_id "
    // A blank serial is no serial: it must not pair the line with every
    // registration that has none.
    "LEFT JOIN phone_registrations pr ON pr.imei = si.imei "
    "OR (COALESCE(si.serial_number, '') <> '' AND pr.serial_number = si.serial_number) "
    "WHERE s.payment_status = 'paid' "
    "AND (si.imei IS NOT NULL AND si.imei <> '') "
    "AND TRIM(COALESCE(s.customer_id, '')) <> '' "
    "AND EXISTS (SELECT 1 FROM customers c WHERE c.customer_id = s.customer_id AND c.deleted_at IS NULL "
    "AND (c.phone = ?1 OR EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(c.phones_json) "
    "THEN c.phones_json ELSE '[]' END) j WHERE j.type = 'text' AND j.value = ?1))) "
    "ORDER BY s.timestamp DESC";

constexpr std::string_view kRepairsSql =
    "SELECT id, ticket_number, item_identifier, item_name, status, received_at, completed_at "
    "FROM service_orders "
    "WHERE customer_phone = ?1 "
    "ORDER BY received_at DESC";

// Incoming phone lines of the deals whose party has the number; the brand
// and model come from the phone's registration when the line names one.
constexpr std::string_view kTradeInsSql =
    "SELECT l.rowid, COALESCE(NULLIF(l.imei, ''), pr.imei, ''), pr.brand, pr.model, l.label, l.value_cents, "
    "l.created_at "
    "FROM phone_deal_lines l "
    "JOIN phone_deals d ON d.id = l.deal_id "
    "JOIN phone_deal_parties p ON p.id = d.party_id "
    "LEFT JOIN phone_registrations pr ON pr.id = l.phone_register_id "
    "WHERE l.side = 'in' AND l.kind = 'phone' AND p.phone = ?1 "
    "ORDER BY l.created_at DESC";

// Words of `text` split at runs of Unicode white space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = db::decode_utf8_char(text, at);
    const bool blank = c.valid && db::is_unicode_white_space(c.code_point);
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = at;
    }
    at += c.length;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> read_sale_time(std::string_view text) {
  if (auto at = accounts::parse_rfc3339(text)) return *at;
  // The database's CURRENT_TIMESTAMP form, which is UTC.
  if (text.size() == 19 && text[10] == ' ') {
    if (auto at = accounts::parse_rfc3339(std::string(text) + "Z")) return *at;
  }
  return std::nullopt;
}

Result<WarrantyRecord> read_warranty_record_row(const db::Row& row) {
  WarrantyRecord record;
  record.imei = TRY(row.get_text(0));
  record.serial_number = TRY(row.get_optional_text(1)).value_or("");
  auto [brand, model] = brand_and_model(TRY(row.get_text(2)));
  record.brand = std::move(brand);
  record.model = std::move(model);
  record.sold_at = TRY(row.get_text(3));
  record.sale_id = TRY(row.get_int64(4));
  record.warranty_months = TRY(row.get_int32(5));
  record.warranty_expires_at = warranty_expiry(record.sold_at, record.warranty_months);
  return record;
}

Result<RepairTicketBrief> read_repair_ticket_brief_row(const db::Row& row) {
  return RepairTicketBrief{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2)),
                           TRY(row.get_text(3)),  TRY(row.get_text(4)),  TRY(row.get_text(5)),
                           TRY(row.get_optional_text(6))};
}

Result<TradeInBrief> read_trade_in_brief_row(const db::Row& row) {
  TradeInBrief record;
  record.id = TRY(row.get_int64(0));
  record.imei = TRY(row.get_text(1));
  auto brand = TRY(row.get_optional_text(2));
  auto model = TRY(row.get_optional_text(3));
  const auto label = TRY(row.get_text(4));
  if (brand || model) {
    record.brand = brand.value_or("");
    record.model = model.value_or("");
  } else {
    auto from_label = brand_and_model(label);
    record.brand = std::move(from_label.brand);
    record.model = std::move(from_label.model);
  }
  record.valuation_cents = TRY(row.get_int64(5));
  record.created_at = TRY(row.get_text(6));
  return record;
}

}  // namespace

BrandModel brand_and_model(std::string_view product_name) {
  const auto words = words_of(db::trim_unicode(product_name.substr(0, product_name.find('-'))));
  BrandModel result;
  if (words.empty()) return result;
  result.brand = std::string(words.front());
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i > 1) result.model += ' ';
    result.model += words[i];
  }
  return result;
}

std::optional<std::string> warranty_expiry(std::string_view sold_at, std::int32_t months) {
  using namespace std::chrono;
  if (months < 1) return std::nullopt;
  const auto at = read_sale_time(sold_at);
  if (!at) return std::nullopt;
  const auto day_start = floor<days>(*at);
  const year_month_day date{day_start};
  year_month_day moved = date.year() / date.month() / date.day() + std::chrono::months(months);
  if (!moved.ok()) moved = moved.year() / moved.month() / last;
  if (!moved.ok()) return std::nullopt;
  const auto expiry = sys_days(moved) + (*at - day_start);
  return rfc3339_utc(time_point_cast<system_clock::duration>(expiry));
}

Result<CustomerDeviceHistory> query_customer_history_by_phone(const db::Database& db, std::string_view phone) {
  if (db::trim_unicode(phone).empty())
    return std::unexpected(db::invalid_parameter_error("Customer phone is required"));
  const std::string number(phone);
  auto guard = TRY(db.conn());
  CustomerDeviceHistory history;
  history.devices = TRY(db::query_rows(*guard, kDevicesSql, {number}, read_warranty_record_row));
  history.repairs = TRY(db::query_rows(*guard, kRepairsSql, {number}, read_repair_ticket_brief_row));
  history.trade_ins = TRY(db::query_rows(*guard, kTradeInsSql, {number}, read_trade_in_brief_row));
  return history;
}

}  // namespace pos::sales
