// The goods receipts recorded against one purchase order, latest first.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::purchasing {

// A JSON list of receipt objects (keys id, grn_number, po_id, supplier_id,
// supplier_name, received_at, received_by, notes, created_at); an unknown
// order gives an empty list.
Result<json::Value> db_list_grns_for_po(db::Database& db, std::string_view po_id);

}  // namespace pos::purchasing
