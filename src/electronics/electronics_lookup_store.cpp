#include "electronics/electronics_lookup_store.hpp"

#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_register_schema.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {

Result<json::Value> db_electronics_register_get_by_serial(db::Database& database, std::string_view identifier) {
  if (phone::trim_unicode(identifier).empty()) return json::Value();
  auto guard = TRY(database.conn());
  const auto id = TRY(find_electronics_id_by_identifier(*guard, identifier));
  if (!id) return json::Value();
  const auto record = TRY(fetch_electronics_record(*guard, *id));
  if (!record) return json::Value();
  return electronics_record_value(*record);
}

}  // namespace pos::electronics
