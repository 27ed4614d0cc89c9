// One registered handset as every register read sees it: the stored
// registration plus its possession, worked out from its acquisition cycles
// (a handset with an in-stock cycle is held, whatever its stored sold flag
// says). Every query that reads a registration selects the standard column
// list below so that one row reader serves them all.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::db {
class Database;
}

namespace pos::phone {

struct PhoneRegistrationRecord {
  std::int64_t id = 0;
  std::string created_at;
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
  std::int64_t frp_locked = 0;
  std::int64_t icloud_locked = 0;
  std::int64_t carrier_locked = 0;
  std::int64_t esim_supported = 0;
  std::int64_t is_refurbished = 0;
  std::string imei2;
  std::string device_status;
  std::optional<std::string> status_reason;
  std::optional<std::string> status_updated_at;
  std::optional<std::string> status_updated_by;
  std::int64_t is_sold = 0;
  std::optional<std::string> sold_at;
  std::optional<std::string> product_barcode;
  std::optional<std::int64_t> current_cycle_id;
  std::optional<std::int64_t> current_cycle_number;
  std::optional<std::string> current_cycle_status;
  std::int64_t cycle_count = 0;

  friend bool operator==(const PhoneRegistrationRecord&, const PhoneRegistrationRecord&) = default;
};

POS_RECORD(PhoneRegistrationRecord, "PhoneRegistrationRecord",
           field("id", &PhoneRegistrationRecord::id, required),
           field("created_at", &PhoneRegistrationRecord::created_at, required),
           field("purchase_date", &PhoneRegistrationRecord::purchase_date, required),
           field("seller_name", &PhoneRegistrationRecord::seller_name, required),
           field("seller_phone", &PhoneRegistrationRecord::seller_phone, required),
           field("seller_cin", &PhoneRegistrationRecord::seller_cin, required),
           field("brand", &PhoneRegistrationRecord::brand, required),
           field("model", &PhoneRegistrationRecord::model, required),
           field("model_number", &PhoneRegistrationRecord::model_number, required),
           field("imei", &PhoneRegistrationRecord::imei, required),
           field("serial_number", &PhoneRegistrationRecord::serial_number, required),
           field("color", &PhoneRegistrationRecord::color, required),
           field("os_version", &PhoneRegistrationRecord::os_version, required),
           field("storage_total_gb", &PhoneRegistrationRecord::storage_total_gb, required),
           field("battery_health_percent", &PhoneRegistrationRecord::battery_health_percent, required),
           field("connection_type", &PhoneRegistrationRecord::connection_type, required),
           field("source_device_id", &PhoneRegistrationRecord::source_device_id, required),
           field("purchase_price", &PhoneRegistrationRecord::purchase_price, optional),
           field("selling_price", &PhoneRegistrationRecord::selling_price, optional),
           field("warranty_months", &PhoneRegistrationRecord::warranty_months, optional),
           field("condition", &PhoneRegistrationRecord::condition, optional),
           field("notes", &PhoneRegistrationRecord::notes, optional),
           field("raw_info", &PhoneRegistrationRecord::raw_info, required),
           field("frp_locked", &PhoneRegistrationRecord::frp_locked, required),
           field("icloud_locked", &PhoneRegistrationRecord::icloud_locked, required),
           field("carrier_locked", &PhoneRegistrationRecord::carrier_locked, required),
           field("esim_supported", &PhoneRegistrationRecord::esim_supported, required),
           field("is_refurbished", &PhoneRegistrationRecord::is_refurbished, required),
           field("imei2", &PhoneRegistrationRecord::imei2, required),
           field("device_status", &PhoneRegistrationRecord::device_status, required),
           field("status_reason", &PhoneRegistrationRecord::status_reason, optional),
           field("status_updated_at", &PhoneRegistrationRecord::status_updated_at, optional),
           field("status_updated_by", &PhoneRegistrationRecord::status_updated_by, optional),
           field("is_sold", &PhoneRegistrationRecord::is_sold, required),
           field("sold_at", &PhoneRegistrationRecord::sold_at, optional),
           field("product_barcode", &PhoneRegistrationRecord::product_barcode, optional),
           field("current_cycle_id", &PhoneRegistrationRecord::current_cycle_id, optional),
           field("current_cycle_number", &PhoneRegistrationRecord::current_cycle_number, optional),
           field("current_cycle_status", &PhoneRegistrationRecord::current_cycle_status, optional),
           field("cycle_count", &PhoneRegistrationRecord::cycle_count, required));

// The forty expressions, in order, that read a registration, for a query
// whose FROM names the table `phone_registrations` with the alias `pr`
// ("FROM phone_registrations pr"). Older rows may hold NULL in model_number,
// imei, serial_number, color and os_version; those read as "".
const std::string& phone_registration_columns();
// The first 33 of them (everything but the possession and product columns),
// for lookups that add their own.
const std::string& phone_registration_base_columns();
// "SELECT " + the forty columns + " FROM phone_registrations pr".
const std::string& phone_registration_select();

// Reads one row of the standard column list (columns 0 to 39). A raw_info
// text that is not one JSON object of strings reads as no facts.
Result<PhoneRegistrationRecord> read_phone_registration_row(const db::Row& row);

// One registration by id, soft-deleted ones included, on a connection the
// caller holds; none when there is no such row.
Result<std::optional<PhoneRegistrationRecord>> load_phone_registration(db::Connection& connection,
                                                                        std::int64_t id);
// The same, taking the connection itself.
Result<std::optional<PhoneRegistrationRecord>> get_phone_registration(const db::Database& database, std::int64_t id);

}  // namespace pos::phone
