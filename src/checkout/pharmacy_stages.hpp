// Pharmacy rules at sale time: product classes, the pharmacist gate, the
// controlled-substance entries, the register rows and prescription refills.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/database.hpp"

namespace pos::checkout {

// barcode -> summed quantity of the lines whose product needs a
// prescription or is controlled / is controlled.
struct ProductClasses {
  std::map<std::string, std::int64_t> prescription;
  std::map<std::string, std::int64_t> controlled;
};

// Phase A (each read takes and gives back the lock). A line whose product is
// missing or cannot be read is left out of both maps; a connection that
// cannot be had fails, so a busy database never skips the pharmacy rules.
Result<ProductClasses> read_product_classes(db::Database& db, const std::vector<SaleItem>& lines);
Result<void> check_pharmacist_gate(db::Database& db, const SaleRequest& request, const ProductClasses& classes);
Result<void> check_controlled_entries(db::Database& db, const SaleRequest& request, const ProductClasses& classes);
// Phase B, on the connection of the open transaction.
Result<void> write_controlled_substance_log(db::Connection& connection, const SaleRequest& request,
                                            std::int64_t sale_id);
// `today` is the transaction's local date, "%Y-%m-%d".
Result<void> apply_prescription_refills(db::Connection& connection, const SaleRequest& request,
                                        const ProductClasses& classes, std::string_view today);

// A pharmacy flag setting is off only for "0", "no", "off" or "false"
// (trimmed, any case); missing, blank or any other text is on.
bool pharmacy_flag_on(const std::optional<std::string>& stored);

}  // namespace pos::checkout
