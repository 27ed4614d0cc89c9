// What differs between the five catalogues: their records, the fixed SQL of
// their tables, their refusal texts and their content rules. The install
// (catalog_install.cpp) and the status read (catalog_status.cpp) are one
// design over these descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalogs/bundle_records.hpp"
#include "db/statement.hpp"

namespace pos::catalogs {

struct CatalogSql {
  std::string_view savepoint;          // install_<x>_catalog
  std::string_view select_installed;   // catalog_version, bundle_sha256 of ?1
  std::string_view upsert_meta;        // ?1 provider .. ?6 group_count
  std::string_view delete_groups;      // of provider ?1
  std::string_view delete_entries;     // types or lines of provider ?1
  std::string_view insert_entry;
  std::string_view insert_group;
  std::string_view status_meta;        // catalog_version, built_at, installed_at, bundle_sha256, group_count
  std::string_view status_entries;     // ordered by the entry's name
  std::string_view status_brands;      // distinct, ordered
};

// Each refusal that names a value is the prefix followed by that value.
struct CatalogMessages {
  std::string_view unsupported_schema_prefix;
  std::string_view empty_lists;
  std::string_view invalid_entry_prefix;
  std::string_view duplicate_entry_prefix;
};

struct CaseCatalog {
  using Bundle = CaseCatalogBundle;
  using Entry = CaseTypeSource;
  using Group = CaseCatalogGroup;
  using Status = CaseCatalogStatus;
  static constexpr std::int64_t kSchemaVersion = 1;
  static const CatalogSql sql;
  static const CatalogMessages messages;

  static const std::vector<Entry>& entries(const Bundle& bundle) { return bundle.case_types; }
  static std::vector<Entry>& entries(Status& status) { return status.case_types; }
  static const std::string& key_of(const Entry& entry) { return entry.case_type; }
  static const std::string& type_of(const Group& group) { return group.case_type; }
  static bool entry_is_valid(const Entry& entry);
  // The rules beyond the declared type and the fields every group shares.
  static bool group_is_valid(const Group& group);
  static Result<std::int64_t> insert_entry(db::Statement& statement, const Entry& entry);
  static Result<std::int64_t> insert_group(db::Statement& statement, const Group& group);
  static Result<Entry> read_entry(const db::Row& row);
};

struct BatteryCatalog {
  using Bundle = BatteryCatalogBundle;
  using Entry = PartTypeSource;
  using Group = BatteryCatalogGroup;
  using Status = PartCatalogStatus;
  static constexpr std::int64_t kSchemaVersion = 2;
  static const CatalogSql sql;
  static const CatalogMessages messages;

  static const std::vector<Entry>& entries(const Bundle& bundle) { return bundle.part_types; }
  static std::vector<Entry>& entries(Status& status) { return status.part_types; }
  static const std::string& key_of(const Entry& entry) { return entry.part_type; }
  static const std::string& type_of(const Group& group) { return group.part_type; }
  static bool entry_is_valid(const Entry& entry);
  static bool group_is_valid(const Group& group);
  static Result<std::int64_t> insert_entry(db::Statement& statement, const Entry& entry);
  static Result<std::int64_t> insert_group(db::Statement& statement, const Group& group);
  static Result<Entry> read_entry(const db::Row& row);
};

// Display and charging: the same records and rules on their own tables.
struct PartCatalog {
  using Bundle = PartCatalogBundle;
  using Entry = PartTypeSource;
  using Group = PartCatalogGroup;
  using Status = PartCatalogStatus;
  static constexpr std::int64_t kSchemaVersion = 2;

  static const std::vector<Entry>& entries(const Bundle& bundle) { return bundle.part_types; }
  static std::vector<Entry>& entries(Status& status) { return status.part_types; }
  static const std::string& key_of(const Entry& entry) { return entry.part_type; }
  static const std::string& type_of(const Group& group) { return group.part_type; }
  static bool entry_is_valid(const Entry& entry);
  static bool group_is_valid(const Group& group);
  static Result<std::int64_t> insert_entry(db::Statement& statement, const Entry& entry);
  static Result<std::int64_t> insert_group(db::Statement& statement, const Group& group);
  static Result<Entry> read_entry(const db::Row& row);
};

struct DisplayCatalog : PartCatalog {
  static const CatalogSql sql;
  static const CatalogMessages messages;
};

struct ChargingCatalog : PartCatalog {
  static const CatalogSql sql;
  static const CatalogMessages messages;
};

struct ScreenProtectorCatalog {
  using Bundle = ScreenProtectorCatalogBundle;
  using Entry = CatalogSource;
  using Group = ScreenProtectorCatalogGroup;
  using Status = ScreenProtectorCatalogStatus;
  static constexpr std::int64_t kSchemaVersion = 1;
  static const CatalogSql sql;
  static const CatalogMessages messages;

  static const std::vector<Entry>& entries(const Bundle& bundle) { return bundle.sources; }
  static std::vector<Entry>& entries(Status& status) { return status.lines; }
  static const std::string& key_of(const Entry& entry) { return entry.line_id; }
  static const std::string& type_of(const Group& group) { return group.line_id; }
  static bool entry_is_valid(const Entry& entry);
  static bool group_is_valid(const Group& group);
  static Result<std::int64_t> insert_entry(db::Statement& statement, const Entry& entry);
  static Result<std::int64_t> insert_group(db::Statement& statement, const Group& group);
  static Result<Entry> read_entry(const db::Row& row);
};

}  // namespace pos::catalogs
