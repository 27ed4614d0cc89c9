// Storage zones (the fridge, the back store, ...) and where each product is
// kept: at most one zone per product. Zones are never deleted; archiving
// hides a zone and empties it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

// The zones in list order (sort order, then name), each with how many
// products are placed in it. Archived zones only when asked for.
Result<json::Value> db_list_storage_zones(db::Database& db, bool include_archived);

// Creates or updates the zone described by `zone` (any JSON value; an object
// with "id", "name", "kind", "sort_order", "target_temp_c") and answers its
// id. Updating an archived zone brings it back into use.
Result<std::string> db_upsert_storage_zone(db::Database& db, const json::Value& zone,
                                           std::chrono::system_clock::time_point now);

// Archives the zone and removes its placements, in one transaction. An id
// that names no zone fails with "Query returned no rows".
Result<void> db_archive_storage_zone(db::Database& db, const std::string& id);

// Places the products in the zone (or, without a zone, unplaces them) in one
// transaction; answers the number of placement rows changed.
Result<std::int64_t> db_assign_products_to_zone(db::Database& db, const std::vector<std::string>& barcodes,
                                                const std::optional<std::string>& zone_id);

struct ProductStorageQuery {
  std::optional<std::string> search = std::nullopt;
  bool only_unassigned = false;
  std::optional<std::string> zone_id = std::nullopt;
  std::int64_t limit = 60;
  std::int64_t offset = 0;
};

// One page of products with their zone: {"products": [...], "total": n}.
Result<json::Value> db_get_product_storage_page(db::Database& db, const ProductStorageQuery& query);

// The id a zone of this (trimmed) name gets when none is given, before the
// check against existing zones: full Unicode lower-casing, every character
// that is not an ASCII letter or digit turned into "-", dashes cut at both
// ends, "zone" when nothing is left.
std::string zone_id_from_name(std::string_view name);

}  // namespace pos::stock
