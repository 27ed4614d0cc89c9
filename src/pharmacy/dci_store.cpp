#include "pharmacy/dci_store.hpp"

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kColumns =
    "SELECT id, dci_code, dci_name, therapeutic_class, default_dosage_form, common_dosages, notes, created_at, "
    "updated_at FROM dci_database";

struct DciCopy {
  std::string name;
  std::optional<std::string> therapeutic_class;
  std::optional<std::string> dosage_form;
};

Result<DciCopy> read_dci_copy(const db::Row& row) {
  return DciCopy{TRY(row.get_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_optional_text(2))};
}

}  // namespace

Result<std::int64_t> db_upsert_dci_entry(db::Database& db, const DciEntry& e, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const std::string stamp = rfc3339_utc(now);
  if (e.id) {
    const auto changed = TRY(db::conn_execute(
        c,
        "UPDATE dci_database SET dci_code = ?1, dci_name = ?2, therapeutic_class = ?3, default_dosage_form = ?4, "
        "common_dosages = ?5, notes = ?6, updated_at = ?7 WHERE id = ?8",
        {e.dci_code, e.dci_name, e.therapeutic_class, e.default_dosage_form, e.common_dosages, e.notes, stamp, *e.id}));
    if (changed == 0)
      return std::unexpected(db::invalid_parameter_error("DCI entry " + std::to_string(*e.id) + " not found"));
    return *e.id;
  }
  TRY(db::conn_execute(c,
                       "INSERT INTO dci_database (dci_code, dci_name, therapeutic_class, default_dosage_form, "
                       "common_dosages, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                       {e.dci_code, e.dci_name, e.therapeutic_class, e.default_dosage_form, e.common_dosages, e.notes,
                        stamp}));
  return db::last_insert_rowid(c);
}

Result<std::vector<DciEntry>> db_list_dci_entries(db::Database& db, const std::optional<std::string>& query,
                                                  std::optional<std::int64_t> limit) {
  auto guard = TRY(db.conn());
  const std::int64_t page_limit = limit.value_or(100);
  const std::string order = " ORDER BY dci_name, id LIMIT ?1";
  if (query && !db::trim_unicode(*query).empty()) {
    const std::string pattern = "%" + *query + "%";
    return db::query_rows(*guard,
                          std::string(kColumns) +
                              " WHERE (dci_code LIKE ?2 OR dci_name LIKE ?2 OR therapeutic_class LIKE ?2)" + order,
                          {page_limit, pattern}, db::read_record_row<DciEntry>);
  }
  return db::query_rows(*guard, std::string(kColumns) + order, {page_limit}, db::read_record_row<DciEntry>);
}

Result<void> db_link_product_to_dci(db::Database& db, std::int64_t product_id, const std::string& dci_code) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto entry = TRY(db::query_optional_row(
      c, "SELECT dci_name, therapeutic_class, default_dosage_form FROM dci_database WHERE dci_code = ?1", {dci_code},
      read_dci_copy));
  if (!entry) return std::unexpected(db::invalid_parameter_error("DCI code not found in database"));
  const auto changed = TRY(db::conn_execute(
      c, "UPDATE products SET dci_code = ?1, dci_name = ?2, therapeutic_class = ?3, dosage_form = ?4 WHERE id = ?5",
      {dci_code, entry->name, entry->therapeutic_class, entry->dosage_form, product_id}));
  if (changed == 0)
    return std::unexpected(db::invalid_parameter_error("Product " + std::to_string(product_id) + " not found"));
  return {};
}

}  // namespace pos::pharmacy
