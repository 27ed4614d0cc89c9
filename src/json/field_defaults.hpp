// Defaults that record readers of several modules give a field the input
// leaves out.
#pragma once

#include <string>

namespace pos::json {

// An empty JSON list held as text, for fields that keep a list as JSON text.
inline std::string default_empty_json_list() { return "[]"; }

// The country of an address the input leaves out.
inline std::string default_country() { return "Morocco"; }

}  // namespace pos::json
