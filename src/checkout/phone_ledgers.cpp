// The ledgers of sold IMEIs and serial numbers, whose unique keys refuse a
// second sale of one device that the gates let through, and the sale entries
// of the phone price history.
#include <set>
#include <string>

#include <fmt/format.h>

#include "checkout/line_identity.hpp"
#include "checkout/phone_stages.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "electronics/identity_keys.hpp"
#include "phone/handset_sale.hpp"

namespace pos::checkout {
namespace {

std::unexpected<Error> refuse(const std::string& message) {
  return std::unexpected<Error>(db::invalid_parameter_error(message));
}

// Inserts one ledger row, tied to the device's open acquisition cycle when
// the register knows one (`lookup` is the text the register compares).
Result<void> insert_sold_imei(db::Connection& c, const std::string& ledger_text, const std::string& lookup,
                              std::int64_t line_id) {
  const auto cycle = TRY(phone::find_in_stock_cycle_by_imei(c, lookup));
  TRY(db::conn_execute(c, "INSERT INTO sold_imeis (imei, cycle_id, sale_item_id) VALUES (?1, ?2, ?3)",
                       {ledger_text, cycle, line_id}));
  return {};
}

Result<void> record_sold_imeis(db::Connection& c, const SaleItem& line, std::int64_t line_id) {
  std::set<std::string> written;
  if (line.serials) {
    for (const auto& entry : *line.serials) {
      const std::string text(db::trim_unicode(entry));
      if (text.empty()) continue;
      // Any failure ends the sale: a missing ledger row would let the same
      // device be sold again.
      auto inserted = insert_sold_imei(c, text, text, line_id);
      if (!inserted && db::is_constraint_violation(inserted.error()))
        return refuse(fmt::format("Sale blocked: Serial {} was already sold on a previous transaction", text));
      TRY(std::move(inserted));
      written.insert(text);
    }
  }
  // The line's own IMEI is always in the ledger, as its digits, so that a
  // copy typed with blanks or dashes meets the same row. A serials entry
  // that already wrote those digits is not written twice.
  const auto imei = line_imei(line);
  if (!imei) return {};
  const std::string digits = electronics::normalize_imei(*imei);
  if (digits.empty() || written.contains(digits)) return {};
  auto inserted = insert_sold_imei(c, digits, *imei, line_id);
  if (!inserted && db::is_constraint_violation(inserted.error()))
    return refuse(fmt::format(
        "This IMEI ({}) was just sold by another terminal. Please refresh and verify availability.", *imei));
  return inserted;
}

Result<void> record_sold_serial(db::Connection& c, const SaleItem& line, std::int64_t line_id) {
  // A handset's serial is covered by its IMEI; without a usable IMEI the
  // serial is the only key that stops a second sale.
  const auto serial = line_serial(line);
  if (!serial || line_imei(line)) return {};
  auto inserted =
      db::conn_execute(c, "INSERT INTO sold_serials (serial_number, sale_item_id) VALUES (?1, ?2)", {*serial, line_id});
  if (!inserted && db::is_constraint_violation(inserted.error()))
    return refuse(fmt::format("This serial number ({}) was already sold on a previous paid sale ('{}'). High-value "
                              "items cannot be sold twice.",
                              *serial, line.product_name));
  if (!inserted) return std::unexpected(inserted.error());
  return {};
}

// Best effort: the history is informative, so neither its read nor its
// insert may fail a sale.
void record_sale_price(db::Connection& c, const SaleItem& line) {
  const auto imei = line_imei(line);
  const auto serial = line_serial(line);
  if (!imei && !serial) return;
  const std::int64_t cents = db::amount_to_cents(line.unit_price);
  auto recent = db::query_row(c,
                              "SELECT COUNT(*) > 0 FROM phone_price_history WHERE (imei = ?1 OR (imei IS NULL AND ?1 "
                              "IS NULL)) AND (serial_number = ?2 OR (serial_number IS NULL AND ?2 IS NULL)) AND "
                              "listed_price_cents = ?3 AND source = 'sale' AND datetime(listed_at) >= "
                              "datetime('now', '-1 second')",
                              {imei, serial, cents}, [](const db::Row& row) { return row.get_bool(0); });
  if (recent && *recent) return;
  (void)db::conn_execute(c,
                         "INSERT INTO phone_price_history (imei, serial_number, listed_price_cents, source) VALUES "
                         "(?1, ?2, ?3, 'sale')",
                         {imei, serial, cents});
}

}  // namespace

Result<void> record_line_identifiers(db::Connection& connection, const SaleRequest&, const SaleItem& line,
                                     std::int64_t, std::int64_t line_id) {
  TRY(record_sold_imeis(connection, line, line_id));
  TRY(record_sold_serial(connection, line, line_id));
  record_sale_price(connection, line);
  return {};
}

}  // namespace pos::checkout
