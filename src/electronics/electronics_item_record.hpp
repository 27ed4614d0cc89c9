// The electronics record: one `electronics_register` row as every electronics
// command answers it. Prices travel in currency units (the table keeps
// cents); the fields are declared in ascending byte order of their keys, so
// the record's text has the same member order as the register's value trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::electronics {

struct ElectronicsRecord {
  std::int64_t id = 0;
  // Nullable in the table (a default, no NOT NULL): an old row without them
  // still reads.
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::string device_type;
  std::string brand;
  std::string model;
  std::string serial_number;
  std::string imei;
  std::string imei2;
  std::string mac_address;
  std::string condition;
  std::string lifecycle_status;
  std::string supplier_name;
  std::string seller_name;
  std::optional<std::string> seller_phone;
  std::optional<std::string> seller_cin;
  std::optional<std::int64_t> customer_id;
  std::optional<std::int64_t> supplier_id;
  std::optional<double> purchase_price;
  std::optional<double> selling_price;
  std::optional<std::int64_t> warranty_months;
  std::string product_barcode;
  std::optional<std::string> listed_at;
  std::optional<std::string> sold_at;
  std::optional<std::string> returned_at;
  std::string notes;
  std::optional<std::string> deleted_at;
  std::optional<std::string> deleted_by;
  std::optional<std::string> deleted_reason;
  std::int64_t version = 1;
  std::optional<std::string> serial_norm;
  std::optional<std::string> imei_norm;
  std::optional<std::string> imei2_norm;
  std::optional<std::string> mac_norm;
  std::optional<std::string> created_by_id;
  std::optional<std::string> created_by_name;
  std::optional<std::string> updated_by_id;
  std::optional<std::string> updated_by_name;
  std::optional<std::string> source_po_id;

  friend bool operator==(const ElectronicsRecord&, const ElectronicsRecord&) = default;
};

POS_RECORD(ElectronicsRecord, "ElectronicsRecord",
           field("brand", &ElectronicsRecord::brand, required),
           field("condition", &ElectronicsRecord::condition, required),
           field("created_at", &ElectronicsRecord::created_at, optional),
           field("created_by_id", &ElectronicsRecord::created_by_id, optional),
           field("created_by_name", &ElectronicsRecord::created_by_name, optional),
           field("customer_id", &ElectronicsRecord::customer_id, optional),
           field("deleted_at", &ElectronicsRecord::deleted_at, optional),
           field("deleted_by", &ElectronicsRecord::deleted_by, optional),
           field("deleted_reason", &ElectronicsRecord::deleted_reason, optional),
           field("device_type", &ElectronicsRecord::device_type, required),
           field("id", &ElectronicsRecord::id, required),
           field("imei", &ElectronicsRecord::imei, required),
           field("imei2", &ElectronicsRecord::imei2, required),
           field("imei2_norm", &ElectronicsRecord::imei2_norm, optional),
           field("imei_norm", &ElectronicsRecord::imei_norm, optional),
           field("lifecycle_status", &ElectronicsRecord::lifecycle_status, required),
           field("listed_at", &ElectronicsRecord::listed_at, optional),
           field("mac_address", &ElectronicsRecord::mac_address, required),
           field("mac_norm", &ElectronicsRecord::mac_norm, optional),
           field("model", &ElectronicsRecord::model, required),
           field("notes", &ElectronicsRecord::notes, required),
           field("product_barcode", &ElectronicsRecord::product_barcode, required),
           field("purchase_price", &ElectronicsRecord::purchase_price, optional),
           field("returned_at", &ElectronicsRecord::returned_at, optional),
           field("seller_cin", &ElectronicsRecord::seller_cin, optional),
           field("seller_name", &ElectronicsRecord::seller_name, required),
           field("seller_phone", &ElectronicsRecord::seller_phone, optional),
           field("selling_price", &ElectronicsRecord::selling_price, optional),
           field("serial_norm", &ElectronicsRecord::serial_norm, optional),
           field("serial_number", &ElectronicsRecord::serial_number, required),
           field("sold_at", &ElectronicsRecord::sold_at, optional),
           field("source_po_id", &ElectronicsRecord::source_po_id, optional),
           field("supplier_id", &ElectronicsRecord::supplier_id, optional),
           field("supplier_name", &ElectronicsRecord::supplier_name, required),
           field("updated_at", &ElectronicsRecord::updated_at, optional),
           field("updated_by_id", &ElectronicsRecord::updated_by_id, optional),
           field("updated_by_name", &ElectronicsRecord::updated_by_name, optional),
           field("version", &ElectronicsRecord::version, required),
           field("warranty_months", &ElectronicsRecord::warranty_months, optional));

}  // namespace pos::electronics
