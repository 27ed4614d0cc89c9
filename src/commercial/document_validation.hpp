// The check of a document before it is stored: every finding, tied to the
// field path the form marks. Errors block a save; warnings only advise.
#pragma once

#include <string>
#include <string_view>

#include "commercial/document_records.hpp"

namespace pos::commercial {

// The eight document kinds, compared exactly.
bool is_document_kind(std::string_view kind);

// `check_total` adds the zero-total warning (the command asks for it; the
// save does not).
DocumentValidationResult validate_commercial_document(const CommercialDocument& document, bool check_total);

// "field: message" of the first error, the save's refusal text.
std::string first_error_text(const DocumentValidationResult& result);

}  // namespace pos::commercial
