// What the register's lookups answer besides the registration record itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"
#include "phone/phone_registration_record.hpp"

namespace pos::phone {

// The registration that a scanned or typed identifier belongs to.
struct PhoneSearchHit {
  PhoneRegistrationRecord record;
  std::string matched_field;  // "imei", "imei2" or "serial_number"
  std::int64_t is_sold = 0;
  // None while the handset is in stock, else the registration's stored time.
  std::optional<std::string> sold_at;
  std::optional<std::string> deleted_at;
  std::optional<std::string> product_barcode;
};
POS_RECORD(PhoneSearchHit, "PhoneSearchHit",
           field("record", &PhoneSearchHit::record, required),
           field("matched_field", &PhoneSearchHit::matched_field, required),
           field("is_sold", &PhoneSearchHit::is_sold, required),
           field("sold_at", &PhoneSearchHit::sold_at, optional),
           field("deleted_at", &PhoneSearchHit::deleted_at, optional),
           field("product_barcode", &PhoneSearchHit::product_barcode, optional));

// One acquisition cycle of a registration; prices in currency units.
struct PhoneAcquisition {
  std::int64_t id = 0;
  std::int64_t phone_registration_id = 0;
  std::int64_t cycle_number = 0;
  std::string acquired_at;
  std::optional<double> purchase_price;
  std::string seller_name;
  std::string seller_phone;
  std::string seller_cin;
  std::optional<std::string> acquired_by;
  std::optional<std::string> acquire_reason;
  std::optional<std::string> sold_at;
  std::optional<std::int64_t> sold_sale_item_id;
  std::optional<double> sale_price;
  std::string status;
  std::optional<std::int64_t> sale_id;  // the sale of the line that sold it
};
POS_RECORD(PhoneAcquisition, "PhoneAcquisition",
           field("id", &PhoneAcquisition::id, required),
           field("phone_registration_id", &PhoneAcquisition::phone_registration_id, required),
           field("cycle_number", &PhoneAcquisition::cycle_number, required),
           field("acquired_at", &PhoneAcquisition::acquired_at, required),
           field("purchase_price", &PhoneAcquisition::purchase_price, optional),
           field("seller_name", &PhoneAcquisition::seller_name, required),
           field("seller_phone", &PhoneAcquisition::seller_phone, required),
           field("seller_cin", &PhoneAcquisition::seller_cin, required),
           field("acquired_by", &PhoneAcquisition::acquired_by, optional),
           field("acquire_reason", &PhoneAcquisition::acquire_reason, optional),
           field("sold_at", &PhoneAcquisition::sold_at, optional),
           field("sold_sale_item_id", &PhoneAcquisition::sold_sale_item_id, optional),
           field("sale_price", &PhoneAcquisition::sale_price, optional),
           field("status", &PhoneAcquisition::status, required),
           field("sale_id", &PhoneAcquisition::sale_id, optional));

// One hit of the partial-IMEI search at the till.
struct PhoneImeiMatch {
  std::int64_t id = 0;
  std::string imei;
  std::string brand;
  std::string model;
  std::optional<std::string> product_barcode;
  std::string device_status;
  std::int64_t is_sold = 0;
};
POS_RECORD(PhoneImeiMatch, "PhoneImeiMatch",
           field("id", &PhoneImeiMatch::id, required),
           field("imei", &PhoneImeiMatch::imei, required),
           field("brand", &PhoneImeiMatch::brand, required),
           field("model", &PhoneImeiMatch::model, required),
           field("product_barcode", &PhoneImeiMatch::product_barcode, optional),
           field("device_status", &PhoneImeiMatch::device_status, required),
           field("is_sold", &PhoneImeiMatch::is_sold, required));

}  // namespace pos::phone
