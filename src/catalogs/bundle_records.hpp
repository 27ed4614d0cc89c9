// The records of a compatibility catalogue package: one package per
// catalogue (cases, batteries, displays, charging parts, screen protectors),
// each with its list of types or product lines and its compatibility groups.
// The reader checks JSON types and the presence of keys only; the content
// rules are the installer's (catalog_install.cpp). Keys that no record names
// ("group_count", "merge_pass", the case groups' notes) are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::catalogs {

// ---------------------------------------------------------------- vocabularies

struct CaseTypeSource {
  std::string case_type;
  std::string case_type_name;
  friend bool operator==(const CaseTypeSource&, const CaseTypeSource&) = default;
};
POS_RECORD(CaseTypeSource, "CaseTypeSource",
           field("case_type", &CaseTypeSource::case_type, required),
           field("case_type_name", &CaseTypeSource::case_type_name, required));

// The part types of the battery, display and charging catalogues.
struct PartTypeSource {
  std::string part_type;
  std::string part_type_name;
  friend bool operator==(const PartTypeSource&, const PartTypeSource&) = default;
};
POS_RECORD(PartTypeSource, "PartTypeSource",
           field("part_type", &PartTypeSource::part_type, required),
           field("part_type_name", &PartTypeSource::part_type_name, required));

// One screen-protector product line and the source data it was built from.
struct CatalogSource {
  std::string line_id;
  std::string line_name;
  std::string source_date;
  std::string source_url;
  std::string sha256;
  friend bool operator==(const CatalogSource&, const CatalogSource&) = default;
};
POS_RECORD(CatalogSource, "CatalogSource",
           field("line_id", &CatalogSource::line_id, required),
           field("line_name", &CatalogSource::line_name, required),
           field("source_date", &CatalogSource::source_date, required),
           field("source_url", &CatalogSource::source_url, required),
           field("sha256", &CatalogSource::sha256, required));

// ---------------------------------------------------------------- groups

struct CaseCatalogGroup {
  std::string group_id;
  std::string case_type;
  std::string brand;
  std::string models_text;
  std::string case_label;
  std::string case_ref;
  std::string source_name;
  std::string source_url;
  std::string source_date;
  std::string search_text;
};
POS_RECORD(CaseCatalogGroup, "CatalogGroup",
           field("group_id", &CaseCatalogGroup::group_id, required),
           field("case_type", &CaseCatalogGroup::case_type, required),
           field("brand", &CaseCatalogGroup::brand, required),
           field("models_text", &CaseCatalogGroup::models_text, required),
           field("case_label", &CaseCatalogGroup::case_label, required),
           field("case_ref", &CaseCatalogGroup::case_ref, required),
           field("source_name", &CaseCatalogGroup::source_name, required),
           field("source_url", &CaseCatalogGroup::source_url, required),
           field("source_date", &CaseCatalogGroup::source_date, required),
           field("search_text", &CaseCatalogGroup::search_text, required));

struct BatteryCatalogGroup {
  std::string group_id;
  std::string part_type;
  std::string brand;
  std::string battery_code;
  std::string models_text;
  std::string part_label;
  std::optional<std::int64_t> nominal_capacity_mah;
  std::optional<double> nominal_voltage;
  std::int64_t cell_count = 1;
  std::string search_text;
};
POS_RECORD(BatteryCatalogGroup, "CatalogGroup",
           field("group_id", &BatteryCatalogGroup::group_id, required),
           field("part_type", &BatteryCatalogGroup::part_type, required),
           field("brand", &BatteryCatalogGroup::brand, required),
           field("battery_code", &BatteryCatalogGroup::battery_code, required),
           field("models_text", &BatteryCatalogGroup::models_text, required),
           field("part_label", &BatteryCatalogGroup::part_label, required),
           field("nominal_capacity_mah", &BatteryCatalogGroup::nominal_capacity_mah, optional),
           field("nominal_voltage", &BatteryCatalogGroup::nominal_voltage, optional),
           field("cell_count", &BatteryCatalogGroup::cell_count, required),
           field("search_text", &BatteryCatalogGroup::search_text, required));

// The display and charging catalogues share this six-field group.
struct PartCatalogGroup {
  std::string group_id;
  std::string part_type;
  std::string brand;
  std::string models_text;
  std::string part_label;
  std::string search_text;
};
POS_RECORD(PartCatalogGroup, "CatalogGroup",
           field("group_id", &PartCatalogGroup::group_id, required),
           field("part_type", &PartCatalogGroup::part_type, required),
           field("brand", &PartCatalogGroup::brand, required),
           field("models_text", &PartCatalogGroup::models_text, required),
           field("part_label", &PartCatalogGroup::part_label, required),
           field("search_text", &PartCatalogGroup::search_text, required));

struct ScreenProtectorCatalogGroup {
  std::string group_id;
  std::string line_id;
  std::string brand;
  std::string models_text;
  std::string search_text;
  std::string source_date;
};
POS_RECORD(ScreenProtectorCatalogGroup, "CatalogGroup",
           field("group_id", &ScreenProtectorCatalogGroup::group_id, required),
           field("line_id", &ScreenProtectorCatalogGroup::line_id, required),
           field("brand", &ScreenProtectorCatalogGroup::brand, required),
           field("models_text", &ScreenProtectorCatalogGroup::models_text, required),
           field("search_text", &ScreenProtectorCatalogGroup::search_text, required),
           field("source_date", &ScreenProtectorCatalogGroup::source_date, required));

// ---------------------------------------------------------------- packages

struct CaseCatalogBundle {
  std::int64_t schema_version = 0;
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::vector<CaseTypeSource> case_types;
  std::vector<CaseCatalogGroup> groups;
};
POS_RECORD(CaseCatalogBundle, "CatalogBundle",
           field("schema_version", &CaseCatalogBundle::schema_version, required),
           field("provider", &CaseCatalogBundle::provider, required),
           field("catalog_version", &CaseCatalogBundle::catalog_version, required),
           field("built_at", &CaseCatalogBundle::built_at, required),
           field("case_types", &CaseCatalogBundle::case_types, required),
           field("groups", &CaseCatalogBundle::groups, required));

struct BatteryCatalogBundle {
  std::int64_t schema_version = 0;
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::vector<PartTypeSource> part_types;
  std::vector<BatteryCatalogGroup> groups;
};
POS_RECORD(BatteryCatalogBundle, "CatalogBundle",
           field("schema_version", &BatteryCatalogBundle::schema_version, required),
           field("provider", &BatteryCatalogBundle::provider, required),
           field("catalog_version", &BatteryCatalogBundle::catalog_version, required),
           field("built_at", &BatteryCatalogBundle::built_at, required),
           field("part_types", &BatteryCatalogBundle::part_types, required),
           field("groups", &BatteryCatalogBundle::groups, required));

// The display and charging catalogues share this package form.
struct PartCatalogBundle {
  std::int64_t schema_version = 0;
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::vector<PartTypeSource> part_types;
  std::vector<PartCatalogGroup> groups;
};
POS_RECORD(PartCatalogBundle, "CatalogBundle",
           field("schema_version", &PartCatalogBundle::schema_version, required),
           field("provider", &PartCatalogBundle::provider, required),
           field("catalog_version", &PartCatalogBundle::catalog_version, required),
           field("built_at", &PartCatalogBundle::built_at, required),
           field("part_types", &PartCatalogBundle::part_types, required),
           field("groups", &PartCatalogBundle::groups, required));

struct ScreenProtectorCatalogBundle {
  std::int64_t schema_version = 0;
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::vector<CatalogSource> sources;
  std::vector<ScreenProtectorCatalogGroup> groups;
};
POS_RECORD(ScreenProtectorCatalogBundle, "CatalogBundle",
           field("schema_version", &ScreenProtectorCatalogBundle::schema_version, required),
           field("provider", &ScreenProtectorCatalogBundle::provider, required),
           field("catalog_version", &ScreenProtectorCatalogBundle::catalog_version, required),
           field("built_at", &ScreenProtectorCatalogBundle::built_at, required),
           field("sources", &ScreenProtectorCatalogBundle::sources, required),
           field("groups", &ScreenProtectorCatalogBundle::groups, required));

// ---------------------------------------------------------------- installed status

// What one installed catalogue holds: its meta row, the distinct brands of its
// groups and its types or lines. The fields keep this order in JSON.
struct CaseCatalogStatus {
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::string installed_at;
  std::string bundle_sha256;
  std::int64_t group_count = 0;
  std::vector<std::string> brands;
  std::vector<CaseTypeSource> case_types;
};
POS_RECORD(CaseCatalogStatus, "CatalogStatus",
           field("provider", &CaseCatalogStatus::provider, required),
           field("catalog_version", &CaseCatalogStatus::catalog_version, required),
           field("built_at", &CaseCatalogStatus::built_at, required),
           field("installed_at", &CaseCatalogStatus::installed_at, required),
           field("bundle_sha256", &CaseCatalogStatus::bundle_sha256, required),
           field("group_count", &CaseCatalogStatus::group_count, required),
           field("brands", &CaseCatalogStatus::brands, required),
           field("case_types", &CaseCatalogStatus::case_types, required));

// The battery, display and charging catalogues.
struct PartCatalogStatus {
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::string installed_at;
  std::string bundle_sha256;
  std::int64_t group_count = 0;
  std::vector<std::string> brands;
  std::vector<PartTypeSource> part_types;
};
POS_RECORD(PartCatalogStatus, "CatalogStatus",
           field("provider", &PartCatalogStatus::provider, required),
           field("catalog_version", &PartCatalogStatus::catalog_version, required),
           field("built_at", &PartCatalogStatus::built_at, required),
           field("installed_at", &PartCatalogStatus::installed_at, required),
           field("bundle_sha256", &PartCatalogStatus::bundle_sha256, required),
           field("group_count", &PartCatalogStatus::group_count, required),
           field("brands", &PartCatalogStatus::brands, required),
           field("part_types", &PartCatalogStatus::part_types, required));

struct ScreenProtectorCatalogStatus {
  std::string provider;
  std::string catalog_version;
  std::string built_at;
  std::string installed_at;
  std::string bundle_sha256;
  std::int64_t group_count = 0;
  std::vector<std::string> brands;
  std::vector<CatalogSource> lines;
};
POS_RECORD(ScreenProtectorCatalogStatus, "CatalogStatus",
           field("provider", &ScreenProtectorCatalogStatus::provider, required),
           field("catalog_version", &ScreenProtectorCatalogStatus::catalog_version, required),
           field("built_at", &ScreenProtectorCatalogStatus::built_at, required),
           field("installed_at", &ScreenProtectorCatalogStatus::installed_at, required),
           field("bundle_sha256", &ScreenProtectorCatalogStatus::bundle_sha256, required),
           field("group_count", &ScreenProtectorCatalogStatus::group_count, required),
           field("brands", &ScreenProtectorCatalogStatus::brands, required),
           field("lines", &ScreenProtectorCatalogStatus::lines, required));

}  // namespace pos::catalogs
