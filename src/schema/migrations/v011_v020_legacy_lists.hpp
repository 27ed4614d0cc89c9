// Record lists that older releases kept as one JSON text under a settings
// key (service orders, weighed products, product variants), and the place
// where the elements that cannot be moved into their table are kept.
//
// A move never drops a record: an element that its table refuses (a ticket
// number or barcode that is already taken, a product that does not exist)
// becomes a row of `legacy_import_quarantine` holding the element as JSON
// text, its position in the list and the reason. A value that is no readable
// list is kept whole the same way. Only then is the settings key deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::db {

struct LegacyList {
  std::string text;                              // the stored value, unchanged
  std::optional<std::vector<json::Value>> elements;  // none: not a JSON array
};

// "SELECT value FROM settings WHERE key = ..." for one of the fixed keys of
// the imports; none when the key is absent or NULL.
Result<std::optional<LegacyList>> read_legacy_list(Connection& connection, std::string_view select_sql);

// Creates the quarantine table (IF NOT EXISTS); required.
Result<void> create_legacy_quarantine(Connection& connection);

// One kept element; `element_index` none stands for the whole value.
// Required: a record that cannot be kept fails the migration, which keeps
// the settings key.
Result<void> quarantine_legacy_element(Connection& connection, std::string_view source_key,
                                       std::optional<std::int64_t> element_index, std::string_view element_json,
                                       std::string_view reason, std::int64_t migration_version);

// Reading rules of the list elements. A member of another JSON type counts
// as missing; an element that is no object has no members.
namespace legacy_field {
// A JSON number without fraction or exponent in the signed 64-bit range.
std::optional<std::int64_t> integer(const json::Value& element, std::string_view key);
// Any JSON number, integers converted.
std::optional<double> number(const json::Value& element, std::string_view key);
// Only a JSON string.
std::optional<std::string> text(const json::Value& element, std::string_view key);
std::optional<bool> boolean(const json::Value& element, std::string_view key);
}  // namespace legacy_field

}  // namespace pos::db
