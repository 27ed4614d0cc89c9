#include "purchasing/supplier_row.hpp"

namespace pos::purchasing {

Result<Supplier> read_supplier_row(const db::Row& row) {
  Supplier s;
  s.id = TRY(row.get_int64(0));
  s.name = TRY(row.get_text(1));
  s.phone = TRY(row.get_optional_text(2));
  s.email = TRY(row.get_optional_text(3));
  s.address = TRY(row.get_optional_text(4));
  s.notes = TRY(row.get_optional_text(5));
  s.created_at = TRY(row.get_optional_text(6));
  s.updated_at = TRY(row.get_optional_text(7));
  s.category = TRY(row.get_optional_text(8));
  s.deleted_at = TRY(row.get_optional_text(9));
  s.phones_json = TRY(row.get_text(10));
  return s;
}

Result<SupplierListRecord> read_supplier_list_row(const db::Row& row) {
  SupplierListRecord s;
  s.id = TRY(row.get_int64(0));
  s.name = TRY(row.get_text(1));
  s.phone = TRY(row.get_optional_text(2));
  s.email = TRY(row.get_optional_text(3));
  s.notes = TRY(row.get_optional_text(4));
  s.created_at = TRY(row.get_optional_text(5));
  return s;
}

}  // namespace pos::purchasing
