#include "catalogs/catalog_install.hpp"

#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "catalogs/bundle_rules.hpp"
#include "catalogs/catalog_kinds.hpp"
#include "catalogs/catalog_status.hpp"
#include "catalogs/catalog_tables.hpp"
#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::catalogs {
namespace {

// A refusal reaches the user as "Invalid parameter name: " + message and
// keeps the InvalidInput kind, which start-up reads as "skip this package".
std::unexpected<db::DbError> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

template <class Group>
bool shared_group_fields_valid(const Group& group) {
  return !is_blank(group.group_id) && !is_blank(group.brand) && !is_blank(group.models_text) &&
         group.models_text.size() <= kMaxModelsTextBytes && !is_blank(group.search_text);
}

// Every content rule, in the order that decides which refusal a package with
// several faults gets.
template <class Kind>
Result<void> check_bundle(const typename Kind::Bundle& bundle) {
  if (bundle.schema_version != Kind::kSchemaVersion) {
    return refuse(std::string(Kind::messages.unsupported_schema_prefix) +
                                             std::to_string(bundle.schema_version));
  }
  if (bundle.provider != kBundledProvider) return refuse("Catalog provider is not supported");
  if (!has_date_shape(bundle.catalog_version) || is_blank(bundle.built_at)) {
    return refuse("Catalog version or build timestamp is invalid");
  }
  const auto& entries = Kind::entries(bundle);
  if (entries.empty() || bundle.groups.empty()) return refuse(Kind::messages.empty_lists);

  std::unordered_set<std::string_view> declared;
  for (const auto& entry : entries) {
    const std::string& key = Kind::key_of(entry);
    if (!Kind::entry_is_valid(entry)) {
      return refuse(std::string(Kind::messages.invalid_entry_prefix) + key);
    }
    if (!declared.insert(key).second) {
      return refuse(std::string(Kind::messages.duplicate_entry_prefix) + key);
    }
  }

  std::unordered_set<std::string_view> seen;
  for (const auto& group : bundle.groups) {
    if (!declared.contains(Kind::type_of(group)) || !shared_group_fields_valid(group) || !Kind::group_is_valid(group)) {
      return refuse("Invalid compatibility group " + group.group_id);
    }
    if (!seen.insert(group.group_id).second) {
      return refuse("Duplicate compatibility group " + group.group_id);
    }
  }
  return {};
}

struct InstalledPackage {
  std::string catalog_version;
  std::string bundle_sha256;
};

// Meta row first, so the new types or lines find it; it is updated in place,
// never deleted, since deleting it would cascade.
template <class Kind>
Result<void> write_catalog(db::Connection& connection, const typename Kind::Bundle& bundle, const std::string& sha256,
                           const std::string& installed_at) {
  const auto group_count = static_cast<std::int64_t>(bundle.groups.size());
  TRY(db::conn_execute(connection, Kind::sql.upsert_meta,
                       {kBundledProvider, bundle.catalog_version, bundle.built_at, installed_at, sha256, group_count}));
  TRY(db::conn_execute(connection, Kind::sql.delete_groups, {kBundledProvider}));
  TRY(db::conn_execute(connection, Kind::sql.delete_entries, {kBundledProvider}));

  auto insert_entry = TRY(db::conn_prepare(connection, Kind::sql.insert_entry));
  for (const auto& entry : Kind::entries(bundle)) TRY(Kind::insert_entry(insert_entry, entry));
  auto insert_group = TRY(db::conn_prepare(connection, Kind::sql.insert_group));
  for (const auto& group : bundle.groups) TRY(Kind::insert_group(insert_group, group));
  return {};
}

template <class Kind>
Result<typename Kind::Status> install_catalog(db::Connection& connection, std::string_view text,
                                              InstallClock::time_point now,
                                              Result<typename Kind::Status> (*read_status)(db::Connection&)) {
  if (text.size() > kMaxBundleBytes) {
    return refuse("Catalog package exceeds the 5 MB safety limit");
  }
  auto bundle = json::from_text<typename Kind::Bundle>(text);
  if (!bundle) return refuse("Invalid catalog package: " + bundle.error().message);
  TRY(check_bundle<Kind>(*bundle));
  const std::string sha256 = sha256_hex(text);

  const auto installed = TRY(db::query_optional_row(
      connection, Kind::sql.select_installed, {kBundledProvider}, [](const db::Row& row) -> Result<InstalledPackage> {
        return InstalledPackage{TRY(row.get_text(0)), TRY(row.get_text(1))};
      }));
  if (installed) {
    if (installed->catalog_version == bundle->catalog_version && installed->bundle_sha256 == sha256) {
      return read_status(connection);
    }
    // Versions are dates, so byte order is age order.
    if (installed->catalog_version > bundle->catalog_version) {
      return refuse(fmt::format("Catalog {} is older than installed catalog {}",
                                                           bundle->catalog_version, installed->catalog_version));
    }
  }

  {
    // Leaving this scope without release rolls back to the savepoint, so
    // the previous catalogue survives whole.
    auto savepoint = TRY(db::Savepoint::begin(connection, Kind::sql.savepoint));
    TRY(write_catalog<Kind>(connection, *bundle, sha256, rfc3339_utc(now)));
    TRY(savepoint.release());
  }
  return read_status(connection);
}

template <class Status>
Result<Status> import_catalog(const db::Database& db, std::string_view text, InstallClock::time_point now,
                              Result<void> (*ensure)(db::Connection&),
                              Result<Status> (*install)(db::Connection&, std::string_view, InstallClock::time_point)) {
  auto held = TRY(db.conn());
  TRY(ensure(*held));
  return install(*held, text, now);
}

}  // namespace

Result<CaseCatalogStatus> install_case_catalog(db::Connection& connection, std::string_view bundle,
                                               InstallClock::time_point now) {
  return install_catalog<CaseCatalog>(connection, bundle, now, read_case_catalog_status);
}

Result<PartCatalogStatus> install_battery_catalog(db::Connection& connection, std::string_view bundle,
                                                  InstallClock::time_point now) {
  return install_catalog<BatteryCatalog>(connection, bundle, now, read_battery_catalog_status);
}

Result<PartCatalogStatus> install_display_catalog(db::Connection& connection, std::string_view bundle,
                                                  InstallClock::time_point now) {
  return install_catalog<DisplayCatalog>(connection, bundle, now, read_display_catalog_status);
}

Result<PartCatalogStatus> install_charging_catalog(db::Connection& connection, std::string_view bundle,
                                                   InstallClock::time_point now) {
  return install_catalog<ChargingCatalog>(connection, bundle, now, read_charging_catalog_status);
}

Result<ScreenProtectorCatalogStatus> install_screen_protector_catalog(db::Connection& connection,
                                                                      std::string_view bundle,
                                                                      InstallClock::time_point now) {
  return install_catalog<ScreenProtectorCatalog>(connection, bundle, now, read_screen_protector_catalog_status);
}

Result<CaseCatalogStatus> import_case_catalog(const db::Database& db, std::string_view bundle,
                                              InstallClock::time_point now) {
  return import_catalog(db, bundle, now, ensure_case_catalog_schema, install_case_catalog);
}

Result<PartCatalogStatus> import_battery_catalog(const db::Database& db, std::string_view bundle,
                                                 InstallClock::time_point now) {
  return import_catalog(db, bundle, now, ensure_battery_catalog_schema, install_battery_catalog);
}

Result<PartCatalogStatus> import_display_catalog(const db::Database& db, std::string_view bundle,
                                                 InstallClock::time_point now) {
  return import_catalog(db, bundle, now, ensure_display_catalog_schema, install_display_catalog);
}

Result<PartCatalogStatus> import_charging_catalog(const db::Database& db, std::string_view bundle,
                                                  InstallClock::time_point now) {
  return import_catalog(db, bundle, now, ensure_charging_catalog_schema, install_charging_catalog);
}

Result<ScreenProtectorCatalogStatus> import_screen_protector_catalog(const db::Database& db,
                                                                     std::string_view bundle,
                                                                     InstallClock::time_point now) {
  return import_catalog(db, bundle, now, ensure_screen_protector_catalog_schema, install_screen_protector_catalog);
}

}  // namespace pos::catalogs
