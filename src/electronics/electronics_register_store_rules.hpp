// The checks every write of the electronics register shares: no handsets,
// an identity for every item, identity keys unique among live items, and the
// stock count of the product an item is sold under.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::electronics {

// Refuses "phone" in any ASCII letter case: handsets belong to the phone register.
Result<void> refuse_phone_device_type(std::string_view device_type);

// At least one of the serial number, IMEI and MAC address; a second IMEI
// alone does not identify an item.
Result<void> require_electronics_identity(std::string_view serial, std::string_view imei, std::string_view mac);

// The four identity keys of an item, in the order they are checked.
struct IdentityKeys {
  std::string serial_norm;
  std::string imei_norm;
  std::string imei2_norm;
  std::string mac_norm;
};
IdentityKeys identity_keys_of(std::string_view serial, std::string_view imei, std::string_view imei2,
                              std::string_view mac);

// Refuses a non-empty key that a live item other than `exclude_id` holds in
// the same column.
Result<void> ensure_no_active_duplicate(db::Connection& connection, std::string_view column, std::string_view key,
                                        std::optional<std::int64_t> exclude_id);
// The four checks in key order.
Result<void> ensure_no_active_duplicates(db::Connection& connection, const IdentityKeys& keys,
                                         std::optional<std::int64_t> exclude_id);

// Cents of an amount in currency units, or none.
std::optional<std::int64_t> cents_of(std::optional<double> amount);

// The product's stock as a state of the item gives it: 0 for "sold" and
// "lost", 1 for "in_stock", "listed" and "returned", nothing for any other
// text (exact, case-sensitive). A blank barcode touches nothing.
Result<void> sync_electronics_product_stock(db::Connection& connection, std::string_view barcode,
                                            std::string_view lifecycle_status);

// An item has left `barcode` (moved to another product, or deleted): its
// product's stock drops to 0 unless another live item on hand (in stock,
// listed or returned) still carries that barcode.
Result<void> release_electronics_product_stock(db::Connection& connection, std::string_view barcode,
                                               std::int64_t leaving_id);

}  // namespace pos::electronics
