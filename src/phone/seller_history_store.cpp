#include "phone/seller_history_store.hpp"

#include <limits>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

std::string phone_digits(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string upper_case(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::optional<double> cents_as_amount(std::optional<std::int64_t> cents) {
  if (!cents) return std::nullopt;
  return db::cents_to_amount(*cents);
}

Result<PhoneCycle> read_phone_cycle_row(const db::Row& row) {
  PhoneCycle c;
  c.cycle_id = TRY(row.get_int64(0));
  c.cycle_number = TRY(row.get_int64(1));
  c.acquired_at = TRY(row.get_text(2));
  c.purchase_price = cents_as_amount(TRY(row.get_optional_int64(3)));
  c.sold_at = TRY(row.get_optional_text(4));
  c.sale_price = cents_as_amount(TRY(row.get_optional_int64(5)));
  c.status = TRY(row.get_text(6));
  c.seller_name = TRY(row.get_text(7));
  c.seller_phone = TRY(row.get_text(8));
  c.seller_cin = TRY(row.get_text(9));
  c.registration_id = TRY(row.get_int64(10));
  c.brand = TRY(row.get_text(11));
  c.model = TRY(row.get_text(12));
  c.imei = TRY(row.get_optional_text(13));
  c.serial_number = TRY(row.get_optional_text(14));
  return c;
}

// Adds whole cents, holding at the ends of the range rather than wrapping.
void add_cents(std::int64_t& total, std::optional<double> amount) {
  if (!amount) return;
  const std::int64_t cents = db::amount_to_cents(*amount);
  if (__builtin_add_overflow(total, cents, &total))
    total = cents > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

struct Party {
  std::int64_t id = 0;
  std::string name;
};

Result<Party> read_party_row(const db::Row& row) { return Party{TRY(row.get_int64(0)), TRY(row.get_text(1))}; }

}  // namespace

Result<SellerSummary> db_phone_seller_history(const db::Database& db, std::string_view phone, std::string_view cin) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const std::string digits = phone_digits(phone);
  const std::string number = upper_case(db::trim_unicode(cin));
  SellerSummary summary;
  if (digits.empty() && number.empty()) return summary;

  summary.deals = TRY(db::query_rows(
      c,
      "SELECT c.id, c.cycle_number, c.acquired_at, c.purchase_price_cents, c.sold_at, c.sale_price_cents, c.status, "
      "c.seller_name, c.seller_phone, c.seller_cin, pr.id, pr.brand, pr.model, pr.imei, pr.serial_number "
      "FROM phone_acquisition_cycles c JOIN phone_registrations pr ON pr.id = c.phone_registration_id "
      "WHERE pr.deleted_at IS NULL AND ((?1 <> '' AND REPLACE(REPLACE(REPLACE(COALESCE(c.seller_phone, ''), ' ', ''), "
      "'-', ''), '+', '') = ?1) OR (?2 <> '' AND UPPER(TRIM(COALESCE(c.seller_cin, ''))) = ?2)) "
      "ORDER BY datetime(c.acquired_at) DESC, c.id DESC",
      {digits, number}, read_phone_cycle_row));

  if (!summary.deals.empty()) {
    const PhoneCycle& newest = summary.deals.front();
    summary.seller_name = newest.seller_name;
    summary.seller_phone = newest.seller_phone;
    summary.seller_cin = newest.seller_cin;
  }
  summary.device_count = static_cast<std::int64_t>(summary.deals.size());
  std::int64_t purchased = 0;
  std::int64_t sold = 0;
  for (const auto& deal : summary.deals) {
    add_cents(purchased, deal.purchase_price);
    if (deal.status == "sold") add_cents(sold, deal.sale_price);
  }
  summary.total_purchased = db::cents_to_amount(purchased);
  summary.total_sold = db::cents_to_amount(sold);

  if (digits.empty()) return summary;
  const auto customer = TRY(db::query_optional_row(
      c,
      "SELECT id, name FROM customers WHERE deleted_at IS NULL AND REPLACE(REPLACE(REPLACE(COALESCE(phone, ''), "
      "' ', ''), '-', ''), '+', '') = ?1 LIMIT 1",
      {digits}, read_party_row));
  if (customer) {
    summary.registered_customer_id = customer->id;
    summary.registered_customer_name = customer->name;
  }
  const auto supplier = TRY(db::query_optional_row(
      c,
      "SELECT id, name FROM suppliers WHERE deleted_at IS NULL AND REPLACE(REPLACE(REPLACE(COALESCE(phone, ''), "
      "' ', ''), '-', ''), '+', '') = ?1 LIMIT 1",
      {digits}, read_party_row));
  if (supplier) {
    summary.registered_supplier_id = supplier->id;
    summary.registered_supplier_name = supplier->name;
  }
  return summary;
}

}  // namespace pos::phone
