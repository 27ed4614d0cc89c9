// A business the shop buys from, as the user interface sends it whole to add
// or edit one and as the supplier lists answer it. `suppliers` deletes
// softly: a deleted supplier keeps its row with `deleted_at` set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/field_defaults.hpp"
#include "json/json.hpp"

namespace pos::purchasing {

// update_supplier must refuse a record without id and an id that names no supplier.
struct Supplier {
  std::optional<std::int64_t> id;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::optional<std::string> notes;
  // The supplier's own grouping, free text, not a product category.
  std::optional<std::string> category;
  // Further phone numbers as JSON list text, kept as given and never parsed.
  std::string phones_json = json::default_empty_json_list();
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::string> deleted_at;

  friend bool operator==(const Supplier&, const Supplier&) = default;
};
// In the array form `category` and `phones_json` may be left off, but the
// three time stamps after them may not.
POS_RECORD(Supplier, "Supplier",
           field("id", &Supplier::id, optional),
           field("name", &Supplier::name, required),
           field("phone", &Supplier::phone, optional),
           field("email", &Supplier::email, optional),
           field("address", &Supplier::address, optional),
           field("notes", &Supplier::notes, optional),
           field("category", &Supplier::category, default_value),
           field("phones_json", &Supplier::phones_json, defaulted_by(json::default_empty_json_list)),
           field("created_at", &Supplier::created_at, optional),
           field("updated_at", &Supplier::updated_at, optional),
           field("deleted_at", &Supplier::deleted_at, optional));

// The short form of the supplier list: no address, category, phone list or
// deletion mark.
struct SupplierListRecord {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> notes;
  // Filled by the column default; an older row without it still lists.
  std::optional<std::string> created_at;

  friend bool operator==(const SupplierListRecord&, const SupplierListRecord&) = default;
};
POS_RECORD(SupplierListRecord, "SupplierListRecord",
           field("id", &SupplierListRecord::id, required),
           field("name", &SupplierListRecord::name, required),
           field("phone", &SupplierListRecord::phone, optional),
           field("email", &SupplierListRecord::email, optional),
           field("notes", &SupplierListRecord::notes, optional),
           field("created_at", &SupplierListRecord::created_at, optional));

}  // namespace pos::purchasing
