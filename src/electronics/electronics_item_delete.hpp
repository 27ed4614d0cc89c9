// Deleting an item of the electronics register: soft (the row stays, marked
// deleted) or hard (the row is removed), each one audited change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// Soft: answers the record with its deletion marks. Hard: refuses an item
// that warranty claims name, otherwise marks, audits and removes the row in
// one transaction and answers {"deleted": true, "hard": true, "id": id}.
// `reason` none gives "soft-delete" / "hard-delete-requested".
Result<json::Value> db_electronics_register_delete(db::Database& database, std::int64_t id,
                                                   std::int64_t expected_version, bool hard,
                                                   const std::optional<std::string>& reason, std::int64_t user_id,
                                                   std::string_view user_name);

}  // namespace pos::electronics
