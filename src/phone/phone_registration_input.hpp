// What the user interface sends to register (or re-describe) one handset: the
// seller, the device's identity and facts, prices, and two requests to the
// register (credit a trade-in customer, create a catalogue product). Texts
// arrive byte for byte; the register trims what it stores.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::phone {

struct PhoneRegistrationInput {
  std::string purchase_date;
  std::string seller_name;
  std::string seller_phone;
  std::string seller_cin;
  std::string brand;
  std::string model;
  std::string model_number;
  std::string imei;
  std::string serial_number;
  std::string color;
  std::string os_version;
  double storage_total_gb = 0.0;
  std::int32_t battery_health_percent = 0;
  std::string connection_type;
  std::string source_device_id;
  std::optional<double> purchase_price;
  std::optional<double> selling_price;
  std::optional<std::int32_t> warranty_months;
  std::optional<std::string> condition;
  std::optional<std::string> notes;
  std::map<std::string, std::string> raw_info;
  std::optional<std::int64_t> trade_in_credit_cents;
  std::optional<std::string> trade_in_customer_id;
  std::optional<std::string> trade_in_customer_name;
  std::optional<std::string> trade_in_customer_phone;
  std::optional<bool> create_product;
  std::optional<std::string> product_category;
  std::optional<std::string> product_barcode;

  friend bool operator==(const PhoneRegistrationInput&, const PhoneRegistrationInput&) = default;
};

namespace registration_input_defaults {
inline std::optional<double> no_price() { return std::nullopt; }
inline std::optional<std::int32_t> no_i32() { return std::nullopt; }
inline std::optional<std::int64_t> no_i64() { return std::nullopt; }
inline std::optional<std::string> no_text() { return std::nullopt; }
inline std::optional<bool> no_flag() { return std::nullopt; }
}  // namespace registration_input_defaults

// In the array form `purchase_price` and `notes` need their element; the
// other optional fields may be left off the end.
POS_RECORD(PhoneRegistrationInput, "PhoneRegistrationInput",
           field("purchase_date", &PhoneRegistrationInput::purchase_date, required),
           field("seller_name", &PhoneRegistrationInput::seller_name, required),
           field("seller_phone", &PhoneRegistrationInput::seller_phone, required),
           field("seller_cin", &PhoneRegistrationInput::seller_cin, required),
           field("brand", &PhoneRegistrationInput::brand, required),
           field("model", &PhoneRegistrationInput::model, required),
           field("model_number", &PhoneRegistrationInput::model_number, required),
           field("imei", &PhoneRegistrationInput::imei, required),
           field("serial_number", &PhoneRegistrationInput::serial_number, required),
           field("color", &PhoneRegistrationInput::color, required),
           field("os_version", &PhoneRegistrationInput::os_version, required),
           field("storage_total_gb", &PhoneRegistrationInput::storage_total_gb, required),
           field("battery_health_percent", &PhoneRegistrationInput::battery_health_percent, required),
           field("connection_type", &PhoneRegistrationInput::connection_type, required),
           field("source_device_id", &PhoneRegistrationInput::source_device_id, required),
           field("purchase_price", &PhoneRegistrationInput::purchase_price, optional),
           field("selling_price", &PhoneRegistrationInput::selling_price, defaulted_by(registration_input_defaults::no_price)),
           field("warranty_months", &PhoneRegistrationInput::warranty_months, defaulted_by(registration_input_defaults::no_i32)),
           field("condition", &PhoneRegistrationInput::condition, defaulted_by(registration_input_defaults::no_text)),
           field("notes", &PhoneRegistrationInput::notes, optional),
           field("raw_info", &PhoneRegistrationInput::raw_info, required),
           field("trade_in_credit_cents", &PhoneRegistrationInput::trade_in_credit_cents, defaulted_by(registration_input_defaults::no_i64)),
           field("trade_in_customer_id", &PhoneRegistrationInput::trade_in_customer_id, defaulted_by(registration_input_defaults::no_text)),
           field("trade_in_customer_name", &PhoneRegistrationInput::trade_in_customer_name, defaulted_by(registration_input_defaults::no_text)),
           field("trade_in_customer_phone", &PhoneRegistrationInput::trade_in_customer_phone, defaulted_by(registration_input_defaults::no_text)),
           field("create_product", &PhoneRegistrationInput::create_product, defaulted_by(registration_input_defaults::no_flag)),
           field("product_category", &PhoneRegistrationInput::product_category, defaulted_by(registration_input_defaults::no_text)),
           field("product_barcode", &PhoneRegistrationInput::product_barcode, defaulted_by(registration_input_defaults::no_text)));

}  // namespace pos::phone
