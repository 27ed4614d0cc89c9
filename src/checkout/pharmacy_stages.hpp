// Pharmacy rules at sale time: product classes, the pharmacist gate, the
// controlled-substance entries, the register rows and prescription refills.
#pragma once

#include <cstdint>
#include <map>
#include <string>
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

// Phase A (each read takes and gives back the lock).
ProductClasses read_product_classes(db::Database& db, const std::vector<SaleItem>& lines);
Result<void> check_pharmacist_gate(db::Database& db, const SaleRequest& request, const ProductClasses& classes);
Result<void> check_controlled_entries(db::Database& db, const SaleRequest& request, const ProductClasses& classes);
// Phase B.
Result<void> write_controlled_substance_log(db::Connection& connection, const SaleRequest& request,
                                            std::int64_t sale_id);
Result<void> apply_prescription_refills(db::Connection& connection, const SaleRequest& request, std::int64_t sale_id);

}  // namespace pos::checkout
