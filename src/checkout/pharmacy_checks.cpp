// Phase A of the pharmacy rules: what the sale's lines are, whether a
// pharmacist must answer for them, and whether the register entries cover
// the controlled lines. Nothing is written here.
#include <cfloat>
#include <cmath>

#include "checkout/pharmacy_stages.hpp"
#include "db/db_error.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "pharmacy/pharmacist_store.hpp"

namespace pos::checkout {
namespace {

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

Result<bool> read_flag(const db::Database& db, std::string_view key) {
  return pharmacy_flag_on(TRY(db::read_setting(db, key)));
}

}  // namespace

bool pharmacy_flag_on(const std::optional<std::string>& stored) {
  if (!stored) return true;
  std::string text(db::trim_unicode(*stored));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text != "0" && text != "no" && text != "off" && text != "false";
}

Result<ProductClasses> read_product_classes(db::Database& db, const std::vector<SaleItem>& lines) {
  ProductClasses classes;
  auto guard = TRY(db.conn());
  for (const SaleItem& line : lines) {
    auto flags = db::query_row(*guard,
                               "SELECT COALESCE(requires_prescription, 0), COALESCE(is_controlled, 0) "
                               "FROM products WHERE id = ?1",
                               {line.product_id}, [](const db::Row& row) -> Result<std::pair<std::int64_t, std::int64_t>> {
                                 return std::pair{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
                               });
    if (!flags) continue;
    const auto [prescription, controlled] = *flags;
    if (prescription == 1 || controlled == 1) classes.prescription[line.barcode] += line.quantity;
    if (controlled == 1) classes.controlled[line.barcode] += line.quantity;
  }
  return classes;
}

Result<void> check_pharmacist_gate(db::Database& db, const SaleRequest& request, const ProductClasses& classes) {
  if (request.pharmacist_id) {
    auto pharmacist = TRY(pharmacy::get_pharmacist(db, *request.pharmacist_id));
    if (!pharmacist) return refuse("Pharmacist not found");
    if (!pharmacy::is_active_at_checkout(*pharmacist)) return refuse("Pharmacist is inactive");
    return {};
  }
  if (classes.prescription.empty() && classes.controlled.empty()) return {};
  const bool required = TRY(read_flag(db, "requirePharmacistForRx"));
  const bool all_rx = TRY(read_flag(db, "pharmacy_require_pharmacist_signature_all_rx"));
  if (required && (!classes.controlled.empty() || (all_rx && !classes.prescription.empty())))
    return refuse("Pharmacist signature required for prescription items");
  return {};
}

Result<void> check_controlled_entries(db::Database& db, const SaleRequest& request, const ProductClasses& classes) {
  if (classes.controlled.empty()) return {};
  if (!TRY(read_flag(db, "controlledSubstanceLoggingEnabled"))) return {};
  static const std::vector<ControlledSubstanceLog> kNone;
  const auto& entries = request.controlled_substance_entries ? *request.controlled_substance_entries : kNone;
  if (entries.empty()) return refuse("Controlled substance log entries are required for controlled items");

  for (const auto& [barcode, sold] : classes.controlled) {
    bool found = false;
    double logged = 0.0;
    for (const ControlledSubstanceLog& entry : entries) {
      if (entry.product_barcode != barcode) continue;
      found = true;
      if (db::trim_unicode(entry.dispensed_by).empty())
        return refuse("Controlled substance log entry for " + barcode + " is incomplete");
      if (!std::isfinite(entry.quantity) || entry.quantity <= 0.0)
        return refuse("Controlled substance log quantity for " + barcode + " must be positive");
      logged += entry.quantity;
    }
    if (!found) return refuse("Controlled substance log entry missing for " + barcode);
    if (std::fabs(logged - static_cast<double>(sold)) > DBL_EPSILON)
      return refuse("Controlled substance log quantity for " + barcode + " does not match sold quantity");
  }
  return {};
}

}  // namespace pos::checkout
