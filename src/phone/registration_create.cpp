#include "phone/registration_create.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/registration_store.hpp"

namespace pos::phone {
namespace {

std::string unicode_lower(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

const std::string* fact(const PhoneRegistrationInput& input, std::string_view key) {
  const auto found = input.raw_info.find(std::string(key));
  return found == input.raw_info.end() ? nullptr : &found->second;
}

std::string trimmed(std::string_view text) { return std::string(db::trim_unicode(text)); }

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

// An iPhone read over USB that reports an activation state other than
// activated is suspected to carry an activation lock.
bool suspects_activation_lock(const PhoneRegistrationInput& input) {
  const auto* state = fact(input, "ActivationState");
  if (!state) return false;
  const auto lowered = unicode_lower(db::trim_unicode(*state));
  return !lowered.empty() && lowered != "activated" && lowered != "active";
}

// A named carrier bundle with no phone number to show for it suggests a SIM
// locked to that carrier.
bool suspects_carrier_lock(const PhoneRegistrationInput& input) {
  const auto* carrier = fact(input, "CarrierBundleInfoArray");
  if (!carrier) return false;
  const auto lowered = unicode_lower(db::trim_unicode(*carrier));
  if (lowered.empty() || lowered.find("default") != std::string::npos ||
      lowered.find("unknown") != std::string::npos)
    return false;
  const auto* number = fact(input, "PhoneNumber");
  return !number || db::trim_unicode(*number).empty();
}

bool reports_esim(const PhoneRegistrationInput& input) {
  for (const auto key : {"EUICCInfo", "eSIMSupported", "ro.telephony.iccid.embedded"})
    if (const auto* value = fact(input, key)) return !db::trim_unicode(*value).empty();
  return false;
}

std::string millis_barcode(std::string_view prefix, std::chrono::system_clock::time_point now, std::int64_t offset) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const auto seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const auto within = ms - seconds * 1000;
  return fmt::format("{}{}-{:04}", prefix, seconds, (within + offset) % 10000);
}

Result<bool> barcode_taken(db::Connection& c, const std::string& barcode) {
  if (TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1 LIMIT 1", {barcode}, db::read_int64)))
    return true;
  // A barcode an earlier registration already carries (without a product of
  // its own yet) would tie two handsets to one product.
  return TRY(db::query_optional_row(c, "SELECT id FROM phone_registrations WHERE product_barcode = ?1 LIMIT 1",
                                    {barcode}, db::read_int64))
      .has_value();
}

Result<std::string> choose_product_barcode(db::Connection& c, const PhoneRegistrationInput& input,
                                           std::chrono::system_clock::time_point now) {
  const std::string given = trimmed(input.product_barcode.value_or(""));
  if (char_count(given) > 128 || db::has_control_char(given))
    return std::unexpected(db::invalid_parameter_error("INVALID_PRODUCT_BARCODE"));
  if (!given.empty()) {
    if (TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1 LIMIT 1", {given}, db::read_int64)))
      return std::unexpected(db::invalid_parameter_error("PRODUCT_BARCODE_EXISTS"));
    return given;
  }
  std::string candidate = millis_barcode("PHN-", now, 0);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    if (!TRY(barcode_taken(c, candidate))) return candidate;
    candidate += "-" + std::to_string(attempt);
  }
  return candidate;
}

std::int64_t saturated_int32(double value) {
  if (std::isnan(value)) return 0;
  const double cut = std::trunc(value);
  if (cut >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (cut <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int64_t>(cut);
}

// The 22 described columns every writer stores, in order; identifiers trimmed.
constexpr std::string_view kDescribedColumns =
    "purchase_date, seller_name, seller_phone, seller_cin, brand, model, model_number, imei, serial_number, color, "
    "os_version, storage_total_gb, battery_health_percent, connection_type, source_device_id, purchase_price, "
    "purchase_price_cents, notes, raw_info_json, selling_price, warranty_months, condition";

Result<std::int64_t> insert_registration(db::Connection& c, const PhoneRegistrationInput& in,
                                         const DerivedRegistrationColumns& d, const std::string& barcode) {
  static const std::string sql =
      "INSERT INTO phone_registrations (" + std::string(kDescribedColumns) +
      ", product_barcode, imei2, frp_locked, icloud_locked, carrier_locked, carrier_name, esim_supported, "
      "is_refurbished) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
      "?20, ?21, ?22, ?23, ?24, 0, ?25, ?26, ?27, ?28, ?29)";
  const auto imei = trimmed(in.imei);
  const auto serial = trimmed(in.serial_number);
  TRY(db::conn_execute(c, sql,
                       {in.purchase_date, in.seller_name, in.seller_phone, in.seller_cin, in.brand, in.model,
                        in.model_number, imei, serial, in.color, in.os_version, in.storage_total_gb,
                        in.battery_health_percent, in.connection_type, in.source_device_id, in.purchase_price,
                        d.purchase_price_cents, in.notes, d.raw_info_json, in.selling_price, in.warranty_months,
                        in.condition, barcode, d.imei2, d.icloud_locked, d.carrier_locked, d.carrier_name,
                        d.esim_supported, d.is_refurbished}));
  return db::last_insert_rowid(c);
}

Result<void> insert_first_cycle(db::Connection& c, std::int64_t id, const PhoneRegistrationInput& in,
                                const DerivedRegistrationColumns& d) {
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, "
                       "purchase_price_cents, seller_name, seller_phone, seller_cin, acquired_by, acquire_reason, "
                       "status) VALUES (?1, 1, CASE WHEN ?2 = '' THEN datetime('now') ELSE ?2 END, ?3, ?4, ?5, ?6, "
                       "NULL, 'Initial intake', 'in_stock')",
                       {id, in.purchase_date, d.purchase_price_cents, in.seller_name, in.seller_phone, in.seller_cin}));
  return {};
}

Result<void> insert_handset_product(db::Connection& c, const PhoneRegistrationInput& in,
                                    const DerivedRegistrationColumns& d, const std::string& barcode) {
  const double price = in.selling_price.value_or(in.purchase_price.value_or(0.0));
  TRY(db::conn_execute(c,
                       "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, "
                       "stock_quantity, category, min_stock, requires_serial) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, "
                       "0, 1)",
                       {barcode, handset_product_name(in), price, db::amount_to_cents(price), in.purchase_price,
                        d.purchase_price_cents, in.product_category.value_or("Phones")}));
  return {};
}

// The trade-in value is store credit the shop owes the seller: a payment that
// moves the account's balance (what the customer owes) down.
Result<void> credit_trade_in(db::Connection& c, std::int64_t registration_id, const PhoneRegistrationInput& in,
                             std::string_view actor) {
  if (!in.trade_in_customer_id || !in.trade_in_credit_cents || *in.trade_in_credit_cents < 1) return {};
  const std::string& customer = *in.trade_in_customer_id;
  const std::int64_t cents = *in.trade_in_credit_cents;
  auto account = TRY(db::query_optional_row(c, "SELECT id FROM customer_credits WHERE customer_id = ?1 LIMIT 1",
                                            {customer}, db::read_int64));
  if (!account) {
    TRY(db::conn_execute(c,
                         "INSERT INTO customer_credits (customer_id, customer_name, customer_phone, credit_limit, "
                         "credit_limit_cents, current_balance, current_balance_cents, status, notes) VALUES (?1, ?2, "
                         "?3, 0, 0, 0, 0, 'active', 'Auto-created for phone trade-in')",
                         {customer, in.trade_in_customer_name.value_or(""), in.trade_in_customer_phone.value_or("")}));
    account = db::last_insert_rowid(c);
  }
  const double amount = -(static_cast<double>(cents) / 100.0);
  const auto imei = trimmed(in.imei);
  const auto notes = "Trade-in credit for " + trimmed(in.brand) + " " + trimmed(in.model) + " (IMEI " +
                     (imei.empty() ? std::string("-") : imei) + ")";
  TRY(db::conn_execute(c,
                       "INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, reference, sale_id, "
                       "notes, recorded_by) VALUES (?1, ?2, ?3, 'payment', ?4, NULL, ?5, ?6)",
                       {*account, amount, -cents, "PhoneReg-" + std::to_string(registration_id), notes, actor}));
  TRY(db::conn_execute(c,
                       "UPDATE customer_credits SET current_balance = current_balance + ?2, current_balance_cents = "
                       "current_balance_cents - ?3, updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
                       {*account, amount, cents}));
  return {};
}

}  // namespace

DerivedRegistrationColumns derive_registration_columns(const PhoneRegistrationInput& in) {
  DerivedRegistrationColumns d;
  d.raw_info_json = json::to_text(in.raw_info);
  if (in.purchase_price) d.purchase_price_cents = db::amount_to_cents(*in.purchase_price);
  if (const auto* second = fact(in, "InternationalMobileEquipmentIdentity2")) {
    d.imei2 = trimmed(*second);
  } else if (const auto* other = fact(in, "IMEI2")) {
    d.imei2 = trimmed(*other);
  }
  if (const auto* carrier = fact(in, "CarrierBundleInfoArray")) d.carrier_name = *carrier;
  const bool iphone = in.connection_type == "usb_iphone" && !in.raw_info.empty();
  d.icloud_locked = iphone && suspects_activation_lock(in) ? 1 : 0;
  d.carrier_locked = iphone && suspects_carrier_lock(in) ? 1 : 0;
  d.esim_supported = reports_esim(in) ? 1 : 0;
  d.is_refurbished = in.condition && unicode_lower(*in.condition) == "refurbished" ? 1 : 0;
  return d;
}

std::string handset_product_name(const PhoneRegistrationInput& in) {
  std::string name = trimmed(in.brand) + " " + trimmed(in.model);
  if (in.storage_total_gb > 0) name += " " + std::to_string(saturated_int32(in.storage_total_gb)) + "GB";
  if (const auto colour = trimmed(in.color); !colour.empty()) name += " " + colour;
  return name;
}

Result<std::int64_t> db_phone_register_create(const db::Database& database, const PhoneRegistrationInput& input,
                                              const RegistrationContext& context) {
  auto guard = TRY(database.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto id = TRY(register_phone_on(*guard, input, context));
  TRY(tx.commit());
  return id;
}

Result<std::int64_t> register_phone_on(db::Connection& c, const PhoneRegistrationInput& input,
                                       const RegistrationContext& context) {
  const auto derived = derive_registration_columns(input);
  TRY(check_identifiers_free(c, trimmed(input.imei), derived.imei2, trimmed(input.serial_number)));
  const auto barcode = TRY(choose_product_barcode(c, input, context.now));
  const auto id = TRY(insert_registration(c, input, derived, barcode));
  TRY(insert_first_cycle(c, id, input, derived));
  if (input.create_product.value_or(false)) TRY(insert_handset_product(c, input, derived, barcode));
  TRY(credit_trade_in(c, id, input, context.actor));
  return id;
}

Result<BatchRegistrationResult> db_phone_register_batch_create(const db::Database& database,
                                                               const std::vector<PhoneRegistrationInput>& inputs,
                                                               const RegistrationContext& context) {
  auto guard = TRY(database.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  static const std::string insert_sql =
      "INSERT INTO phone_registrations (" + std::string(kDescribedColumns) +
      ", product_barcode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?19, ?20, ?21, ?22, ?23)";
  BatchRegistrationResult result;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& in = inputs[i];
    const auto position = static_cast<std::int64_t>(i);
    if (db::trim_unicode(in.brand).empty() || db::trim_unicode(in.model).empty()) {
      result.errors.emplace_back(position, "Missing brand or model");
      continue;
    }
    const auto imei = trimmed(in.imei);
    const auto serial = trimmed(in.serial_number);
    if (imei.empty() && serial.empty()) {
      result.errors.emplace_back(position, "Missing IMEI and serial number");
      continue;
    }
    if (!imei.empty()) {
      // Another handset's second IMEI counts too: one identifier, one device.
      auto held = db::query_optional_row(c, "SELECT 1 FROM phone_registrations WHERE imei = ?1 OR imei2 = ?1 LIMIT 1",
                                         {imei}, db::read_int64);
      if (held && *held) {
        result.errors.emplace_back(position, "Duplicate IMEI: " + imei);
        continue;
      }
    }
    const auto d = derive_registration_columns(in);
    std::string barcode = millis_barcode("PH-", context.now, position);
    for (int attempt = 1; attempt <= 5; ++attempt) {
      auto taken = barcode_taken(c, barcode);
      if (!taken || !*taken) break;
      barcode += "-" + std::to_string(attempt);
    }
    auto inserted = db::conn_execute(
        c, insert_sql,
        {in.purchase_date, in.seller_name, in.seller_phone, in.seller_cin, in.brand, in.model, in.model_number, imei,
         serial, in.color, in.os_version, in.storage_total_gb, in.battery_health_percent, in.connection_type,
         in.source_device_id, in.purchase_price, d.purchase_price_cents, in.notes, d.raw_info_json, in.selling_price,
         in.warranty_months, in.condition, barcode});
    if (inserted) {
      ++result.inserted;
    } else {
      result.errors.emplace_back(position, inserted.error().message);
    }
  }
  TRY(tx.commit());
  return result;
}

}  // namespace pos::phone
