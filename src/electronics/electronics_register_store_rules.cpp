#include "electronics/electronics_register_store_rules.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "electronics/identity_keys.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

// The key columns and their lookups: a fixed table of our code, never input.
// Each repeats its unique index's condition (`<> ''`) so that SQLite can use
// that partial index instead of scanning the register; empty keys never get
// here.
struct KeyLookup {
  std::string_view column;
  const char* sql;
};
constexpr KeyLookup kKeyLookups[] = {
    {"serial_norm", "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND serial_norm=?1 AND serial_norm <> '' AND "
                    "(?2 IS NULL OR id<>?2) LIMIT 1"},
    {"imei_norm", "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND imei_norm=?1 AND imei_norm <> '' AND "
                  "(?2 IS NULL OR id<>?2) LIMIT 1"},
    {"imei2_norm", "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND imei2_norm=?1 AND imei2_norm <> '' AND "
                   "(?2 IS NULL OR id<>?2) LIMIT 1"},
    {"mac_norm", "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND mac_norm=?1 AND mac_norm <> '' AND "
                 "(?2 IS NULL OR id<>?2) LIMIT 1"},
};

}  // namespace

Result<void> refuse_phone_device_type(std::string_view device_type) {
  std::string lowered(device_type);
  for (char& ch : lowered) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lowered == "phone") return phone::refuse("device_type 'phone' is refused — use Phone Register for handsets");
  return {};
}

Result<void> require_electronics_identity(std::string_view serial, std::string_view imei, std::string_view mac) {
  if (serial.empty() && imei.empty() && mac.empty())
    return phone::refuse("at least one of serial_number, imei, or mac_address is required");
  return {};
}

IdentityKeys identity_keys_of(std::string_view serial, std::string_view imei, std::string_view imei2,
                              std::string_view mac) {
  return IdentityKeys{normalize_serial(serial), normalize_imei(imei), normalize_imei(imei2), normalize_mac(mac)};
}

Result<void> ensure_no_active_duplicate(db::Connection& connection, std::string_view column, std::string_view key,
                                        std::optional<std::int64_t> exclude_id) {
  if (key.empty()) return {};
  for (const auto& lookup : kKeyLookups) {
    if (lookup.column != column) continue;
    auto found = TRY(db::query_optional_row(connection, lookup.sql, {key, exclude_id}, db::read_int64));
    if (found) return phone::refuse(fmt::format("duplicate active {} '{}' already exists", column, key));
    return {};
  }
  return phone::refuse(fmt::format("unknown identity column {}", column));
}

Result<void> ensure_no_active_duplicates(db::Connection& connection, const IdentityKeys& keys,
                                         std::optional<std::int64_t> exclude_id) {
  TRY(ensure_no_active_duplicate(connection, "serial_norm", keys.serial_norm, exclude_id));
  TRY(ensure_no_active_duplicate(connection, "imei_norm", keys.imei_norm, exclude_id));
  TRY(ensure_no_active_duplicate(connection, "imei2_norm", keys.imei2_norm, exclude_id));
  return ensure_no_active_duplicate(connection, "mac_norm", keys.mac_norm, exclude_id);
}

std::optional<std::int64_t> cents_of(std::optional<double> amount) {
  if (!amount) return std::nullopt;
  return db::amount_to_cents(*amount);
}

Result<void> sync_electronics_product_stock(db::Connection& connection, std::string_view barcode,
                                            std::string_view lifecycle_status) {
  const std::string_view trimmed = phone::trim_unicode(barcode);
  if (trimmed.empty()) return {};
  std::int64_t count = 0;
  if (lifecycle_status == "sold" || lifecycle_status == "lost") count = 0;
  else if (lifecycle_status == "in_stock" || lifecycle_status == "listed" || lifecycle_status == "returned") count = 1;
  else return {};
  TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity=?1 WHERE barcode=?2", {count, trimmed}));
  return {};
}

Result<void> release_electronics_product_stock(db::Connection& connection, std::string_view barcode,
                                               std::int64_t leaving_id) {
  const std::string_view trimmed = phone::trim_unicode(barcode);
  if (trimmed.empty()) return {};
  auto on_hand = TRY(db::query_optional_row(connection,
                                            "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND "
                                            "product_barcode=?1 AND id<>?2 AND lifecycle_status IN "
                                            "('in_stock','listed','returned') LIMIT 1",
                                            {trimmed, leaving_id}, db::read_int64));
  if (on_hand) return {};
  TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity=0 WHERE barcode=?1", {trimmed}));
  return {};
}

}  // namespace pos::electronics
