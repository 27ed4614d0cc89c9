// A return of goods to a supplier as the returns list answers it. Who opened
// and decided it, and when it was decided, are stored but not listed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::purchasing {

struct SupplierRmaRecord {
  std::int64_t id = 0;
  std::string rma_number;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> product_barcode;
  std::optional<std::string> product_name;
  std::int32_t qty = 1;
  std::optional<std::string> reason;
  std::string status;
  // Filled by the column default; an older row without it still lists.
  std::optional<std::string> opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> notes;
  std::optional<std::int64_t> refund_cents;
  bool restocked = false;

  friend bool operator==(const SupplierRmaRecord&, const SupplierRmaRecord&) = default;
};
POS_RECORD(SupplierRmaRecord, "SupplierRmaRecord",
           field("id", &SupplierRmaRecord::id, required),
           field("rma_number", &SupplierRmaRecord::rma_number, required),
           field("supplier_id", &SupplierRmaRecord::supplier_id, optional),
           field("product_barcode", &SupplierRmaRecord::product_barcode, optional),
           field("product_name", &SupplierRmaRecord::product_name, optional),
           field("qty", &SupplierRmaRecord::qty, required),
           field("reason", &SupplierRmaRecord::reason, optional),
           field("status", &SupplierRmaRecord::status, required),
           field("opened_at", &SupplierRmaRecord::opened_at, optional),
           field("closed_at", &SupplierRmaRecord::closed_at, optional),
           field("notes", &SupplierRmaRecord::notes, optional),
           field("refund_cents", &SupplierRmaRecord::refund_cents, optional),
           field("restocked", &SupplierRmaRecord::restocked, required));

}  // namespace pos::purchasing
