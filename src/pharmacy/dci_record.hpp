// An entry of the DCI catalogue (active ingredients by their international
// non-proprietary name code), and the summary of a bulk CSV import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::pharmacy {

struct DciEntry {
  std::optional<std::int64_t> id;
  std::string dci_code;
  std::string dci_name;
  std::optional<std::string> therapeutic_class;
  std::optional<std::string> default_dosage_form;
  std::optional<std::string> common_dosages;
  std::optional<std::string> notes;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  friend bool operator==(const DciEntry&, const DciEntry&) = default;
};
POS_RECORD(DciEntry, "DciEntry",
           field("id", &DciEntry::id, optional),
           field("dci_code", &DciEntry::dci_code, required),
           field("dci_name", &DciEntry::dci_name, required),
           field("therapeutic_class", &DciEntry::therapeutic_class, optional),
           field("default_dosage_form", &DciEntry::default_dosage_form, optional),
           field("common_dosages", &DciEntry::common_dosages, optional),
           field("notes", &DciEntry::notes, optional),
           field("created_at", &DciEntry::created_at, optional),
           field("updated_at", &DciEntry::updated_at, optional));

// `skipped` counts every data line not written; `errors` has one message per
// line refused with a reason, in file order.
struct ImportSummary {
  std::int64_t imported = 0;
  std::int64_t skipped = 0;
  std::vector<std::string> errors;

  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};
POS_RECORD(ImportSummary, "ImportSummary",
           field("imported", &ImportSummary::imported, required),
           field("skipped", &ImportSummary::skipped, required),
           field("errors", &ImportSummary::errors, required));

}  // namespace pos::pharmacy
