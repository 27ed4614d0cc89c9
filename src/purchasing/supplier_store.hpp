// The supplier table's operations. Two command families write the same rows:
// the whole-record one (soft deletion, `updated_at` kept, device message after
// a change) and the short one (name, phone, e-mail and notes only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "purchasing/supplier_record.hpp"

namespace pos::purchasing {

// Whole-record family.
Result<std::int64_t> db_add_supplier(db::Database& db, const Supplier& supplier);
// A record without id, or an id that names no supplier row, is refused
// ("Supplier id is required" / "Query returned no rows"). A deleted supplier
// is still updated and stays deleted.
Result<void> db_update_supplier(db::Database& db, const Supplier& supplier);
// Detaches the supplier's products and marks it deleted, in one transaction;
// an id that names no supplier row answers "Query returned no rows".
Result<void> db_delete_supplier(db::Database& db, std::int64_t id);
Result<std::optional<Supplier>> db_get_supplier(db::Database& db, std::int64_t id);
Result<std::vector<Supplier>> db_get_all_suppliers(db::Database& db);

// Short family: the fields the quick supplier form knows.
struct SupplierBasics {
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> notes;
};
Result<std::int64_t> create_supplier_basics(db::Database& db, const SupplierBasics& basics);
// Leaves address, category, phone list and the time stamps alone; an unknown
// id answers "Query returned no rows".
Result<void> update_supplier_basics(db::Database& db, std::int64_t id, const SupplierBasics& basics);
// Suppliers in use, by name in byte order.
Result<std::vector<SupplierListRecord>> list_suppliers_short(db::Database& db);

// The phone list as stored: a blank text becomes "[]", anything else is kept
// exactly as given.
std::string stored_phones_json(const std::string& phones_json);

}  // namespace pos::purchasing
