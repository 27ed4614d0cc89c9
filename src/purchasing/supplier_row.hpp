// The supplier list's read form: suppliers in use, by name.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "purchasing/supplier_record.hpp"

namespace pos::purchasing {

// The columns come in the table's historical order, not the record's; a
// stored NULL list of phones reads as "[]".
inline constexpr std::string_view kSelectSuppliersInUse =
    "SELECT id, name, phone, email, address, notes, created_at, updated_at, category, deleted_at, "
    "COALESCE(phones_json, '[]') FROM suppliers WHERE deleted_at IS NULL ORDER BY name";

// One supplier in use by id, same columns.
inline constexpr std::string_view kSelectSupplierInUse =
    "SELECT id, name, phone, email, address, notes, created_at, updated_at, category, deleted_at, "
    "COALESCE(phones_json, '[]') FROM suppliers WHERE id=?1 AND deleted_at IS NULL";

// One row of kSelectSuppliersInUse.
Result<Supplier> read_supplier_row(const db::Row& row);

// The short list for choosing a supplier: deleted suppliers are not offered.
inline constexpr std::string_view kSelectSupplierList =
    "SELECT id, name, phone, email, notes, created_at FROM suppliers WHERE deleted_at IS NULL ORDER BY name";

// One row of kSelectSupplierList.
Result<SupplierListRecord> read_supplier_list_row(const db::Row& row);

}  // namespace pos::purchasing
