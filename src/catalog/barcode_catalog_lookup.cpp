#include "catalog/barcode_catalog_lookup.hpp"

#include "base/log.hpp"
#include "catalog/barcode_catalog_store.hpp"
#include "catalog/barcode_gtin.hpp"
#include "catalog/product_data_sources.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

auto lookup_log() { return log::target("app_lib::barcode_lookup"); }

std::int64_t table_limit_seconds(bool found) { return found ? kTableFoundLimitSeconds : kTableNotFoundLimitSeconds; }

void store_answer(const db::Database& db, const BarcodeLookupResult& answer) {
  if (auto written = db_upsert_barcode_catalog(db, answer); !written) {
    lookup_log()->warn("barcode catalog write failed for {}: {}", answer.barcode, written.error().message);
    return;
  }
  if (auto pruned = db_prune_barcode_catalog(db, kBarcodeCatalogRowLimit); !pruned)
    lookup_log()->warn("barcode catalog prune failed: {}", pruned.error().message);
}

}  // namespace

BarcodeLookupResult lookup_barcode_catalog_cached(std::string_view barcode,
                                                  const std::optional<std::string>& language,
                                                  const db::Database* db,
                                                  const CatalogLookupEnvironment& environment) {
  const std::string key(db::trim_unicode(barcode));
  if (!is_lookup_eligible_gtin(key)) return not_found_result(key);
  auto& memory = *environment.memory;
  if (auto cached = memory.get(key)) return std::move(*cached);

  std::optional<BarcodeLookupResult> stale;
  if (db != nullptr) {
    auto row = db_read_barcode_catalog(*db, key);
    if (!row) {
      lookup_log()->warn("barcode catalog read failed for {}: {}", key, row.error().message);
    } else if (*row) {
      auto& [result, age] = **row;
      if (age <= table_limit_seconds(result.found)) {
        memory.put(key, result);
        return std::move(result);
      }
      stale = std::move(result);
    }
  }

  OnlineLookupOptions options;
  if (db != nullptr) options.sources = read_product_data_sources(*db);
  options.photo_address_policy = environment.photo_address_policy;
  const auto give_up_at = LookupClock::now() + environment.online_limit;
  options.give_up_at = give_up_at;
  auto answer = lookup_barcode_online(key, language.value_or("en"), options);
  // An answer that came in after the bound counts as none: the lookup was
  // abandoned then, whatever was under way.
  if (LookupClock::now() >= give_up_at) answer = not_found_result(key);

  if (!answer.found && stale && stale->found) {
    // The table keeps its old fetched_at, so the sources are asked again
    // once this memory entry expires.
    memory.put(key, *stale);
    return std::move(*stale);
  }
  memory.put(key, answer);
  if (db != nullptr) store_answer(*db, answer);
  return answer;
}

}  // namespace pos::catalog
