// The identifiers of a sale line in the forms the phone stages compare and
// write: trimmed, and absent when blank. The register compares these texts
// exactly; the sold-IMEI ledger keeps an IMEI as its digits alone.
#pragma once

#include <optional>
#include <string>

#include "checkout/sale_item.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {

inline std::optional<std::string> trimmed_non_blank(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string trimmed(db::trim_unicode(*text));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

inline std::optional<std::string> line_imei(const SaleItem& line) { return trimmed_non_blank(line.imei); }
inline std::optional<std::string> line_serial(const SaleItem& line) { return trimmed_non_blank(line.serial_number); }

}  // namespace pos::checkout
